/*
 * Puts a probe back to its starting state, dropping the results of earlier queries.
 */
#include "collision/probe.h"

void CShapeInfo::Reset() {
  hitObjects.clear();
  contactNormals.clear();
  contactPoints.clear();
  source = nullptr;
  matrix = MatrixIdentity();
  position = {0, 0, 0};
  axis = {0, 1, 0};
  hitNormal = {0, 1, 0};
  radius = 1.0f;
  hit = false;
}
