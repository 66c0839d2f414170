/*
 * Builds the shared "tmp." store on first use and registers its clearing with the process reset.
 */
#include "script/variable.h"

#include "core/process_state.h"

CVariable& GetTemporaryVariables() {
  static CVariable store;
  return store;
}

namespace {
const ProcessStateReset kTemporaryVariablesReset("temporary variables", ResetStage::World,
                                                 [] { GetTemporaryVariables().Clear(); });
}  // namespace
