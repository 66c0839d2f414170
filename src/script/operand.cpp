/*
 * Turns the words of a script line into 32-bit numbers and writes results back to variables or
 * game values. SetVar and AddVar first evaluate their operand, through EvaluateOperand and
 * ReadVariable, then handle the "sys." names they accept, and pass any other name to StoreOf,
 * whose null result drops the write. Store writes report their old and new value to the event log.
 */
#include "script/operand.h"

#include <cstring>

#include "data/convert.h"
#include "data/event_log.h"
#include "data/sjis.h"
#include "script/script_host.h"
#include "script/variable.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool IsMoneyName(const std::string& name) { return StartsWith(name, "sys.gold") || StartsWith(name, "sys.money"); }

// The store a name belongs to, or null for a name of none (sys. names and everything else).
CVariable* StoreOf(const std::string& name, IScriptObject* object, IScriptHost* host) {
  // Guards the name[1] reads below; the prefix stays part of the name, so a store is keyed by
  // "s.x", not "x".
  if (name.size() < 2) return nullptr;
  if (name[0] == 's' && name[1] == '.') return object != nullptr ? &object->GetVariables() : nullptr;
  if (name[0] == 'g' && name[1] == '.') return host != nullptr ? &host->GetGlobalVariables() : nullptr;
  if (StartsWith(name, "tmp.")) return &GetTemporaryVariables();
  return nullptr;
}

// An unchanged value leaves no entry, so setting a new variable to 0 logs nothing.
void LogChange(const std::string& name, std::int32_t before, std::int32_t after) {
  if (before == after || !EventLog::Get().IsOpen()) return;
  EventLog::Get().Write("var", SjisToUtf8(name) + " " + std::to_string(before) + " " + std::to_string(after));
}

}  // namespace

std::int32_t ReadVariable(const std::string& text, IScriptObject* object, IScriptHost* host) {
  if (text.empty()) return 0;
  // The digits as atoi reads them, except that a number past the int32 range saturates
  // ("99999999999" is 2147483647) where atoi's result is undefined.
  if (text[0] >= '0' && text[0] <= '9') return ToInt(text);
  if (StartsWith(text, "sys.")) {
    if (IsMoneyName(text)) return host != nullptr ? host->GetMoney() : 0;
    if (StartsWith(text, "sys.input_box_number")) return host != nullptr ? ToInt(host->GetInputBoxText()) : 0;
    if (StartsWith(text, "sys.input_box_cancel")) return host != nullptr && host->IsInputBoxCancelled() ? 1 : 0;
    if (StartsWith(text, "sys.enable_light")) {
      return object != nullptr && object->IsLightObject() && object->IsLightOn() ? 1 : 0;
    }
    return 0;
  }
  CVariable* store = StoreOf(text, object, host);
  return store != nullptr ? store->Get(text) : 0;
}

std::int32_t EvaluateOperand(const std::string& text, IScriptObject* object, IScriptHost* host) {
  if (text.empty() || text[0] != '-') return ReadVariable(text, object, host);
  // '-' is never the second byte of a double-byte character, so removing it cannot break one.
  std::string rest;
  rest.reserve(text.size());
  // Inner signs go too: "-s.a-b" reads the variable "s.ab", so a name containing '-' cannot be
  // negated.
  for (char c : text) {
    if (c != '-') rest += c;
  }
  const std::int32_t value = ReadVariable(rest, object, host);
  // Unsigned subtraction, because negating the smallest int32 as a signed value is undefined. The
  // digits saturate before the sign is applied, so the text "-2147483648" gives -2147483647.
  return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
}

bool Compare(const std::string& op, std::int32_t a, std::int32_t b) {
  if (op == "==") return a == b;
  if (op == ">") return a > b;
  if (op == "<") return a < b;
  if (op == ">=") return a >= b;
  if (op == "<=") return a <= b;
  return false;
}

bool IsComparison(const std::string& op) {
  return op == "==" || op == ">" || op == "<" || op == ">=" || op == "<=";
}

bool SetVarTakesSystemName(const std::string& name) { return StartsWith(name, "sys.enable_light"); }

bool AddVarTakesSystemName(const std::string& name) { return IsMoneyName(name) || StartsWith(name, "sys.hp"); }

void SetVar(const std::string& name, const std::string& operand, IScriptObject* object, IScriptHost* host) {
  const std::int32_t value = EvaluateOperand(operand, object, host);
  // Returns even when no light takes the value.
  if (SetVarTakesSystemName(name)) {
    if (object != nullptr && object->IsLightObject()) object->SetLightOn(value != 0);
    return;
  }
  CVariable* store = StoreOf(name, object, host);
  if (store == nullptr) return;
  // Read before the write, or the log would show the new value twice.
  const std::int32_t before = store->Get(name);
  store->Set(name, value);
  LogChange(name, before, value);
}

void AddVar(const std::string& name, const std::string& operand, IScriptObject* object, IScriptHost* host) {
  // Evaluated before the target is changed, so adding "g.a" to itself doubles it; the operand is
  // read even when the write is then dropped.
  const std::int32_t value = EvaluateOperand(operand, object, host);
  if (StartsWith(name, "sys.")) {
    if (host == nullptr) return;
    if (IsMoneyName(name)) {
      host->AddMoney(value);
    } else if (StartsWith(name, "sys.hp")) {
      host->AddPlayerHp(value);
    }
    return;
  }
  CVariable* store = StoreOf(name, object, host);
  if (store == nullptr) return;
  const std::int32_t before = store->Get(name);
  store->Add(name, value);
  // The sum is computed unsigned to wrap as the store does, without signed overflow: 2147483647
  // plus 1 is logged as -2147483648.
  LogChange(name, before, static_cast<std::int32_t>(static_cast<std::uint32_t>(before) + static_cast<std::uint32_t>(value)));
}
