#pragma once
// The named words of a script line ("speed=-3", "pos=1,0,2"), read by load_scene (file_name, pos,
// angle_y), rot and move (speed, max, axis). Every other key of the table below is accepted and
// stored and changes nothing; unknown keys and words without '=' are ignored. A word is split
// at '=' as the table files split it, so "pos=1,2,3" keeps its commas, and a later word overrides
// an earlier one. Numbers are read as the table files read them (data/convert.h); a list value
// with too few parts leaves the field as it was.

#include <cstdint>
#include <string>
#include <vector>

#include "core/math.h"

class CScriptParser {
 public:
  virtual ~CScriptParser() = default;

  // One "key=value" word.
  virtual void ParseWord(const std::string& word);
  // Every word of a line in order, the command word included.
  virtual void Parse(const std::vector<std::string>& words);

  std::string fileName;   // file_name
  std::string name;       // name
  std::string axis;       // axis
  Vector4 color;          // color, four floats
  Vector3 pos;            // pos
  Vector3 at;             // at
  float radius = 1.0f;    // radius
  float max = 1.0f;       // max
  float speed = 0.1f;     // speed
  std::int32_t angleY = 0;  // angle_y
  std::int32_t phi = 30;    // phi
  std::int32_t theta = 0;   // theta
};
