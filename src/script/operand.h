#pragma once
// Operands, comparisons and the variable commands of scripts. There are no expressions: a value
// is one word, a decimal number or a variable's name, optionally negated.
//
// Names choose their store by prefix, case-sensitively: "s." the current object's own variables,
// "g." the play-through's (the host's), "tmp." the process's (script/variable.h). The "sys."
// names are values of the game, matched as prefixes ("sys.goldfish" is the money): reading
// "sys.gold"/"sys.money" gives the money, "sys.input_box_number" the input box's text as a
// number, "sys.input_box_cancel" 1 when the box was cancelled, "sys.enable_light" 1 when the
// current object is a light that is on; "sys.hp" reads as 0. Any other word reads as 0 and is no
// variable: writes to it are dropped. Reading a store's missing variable creates it with 0.
//
// The object and the host may be null (a script without either never runs a command, but the
// functions stay total): their stores and values then read as 0 and writes go nowhere.

#include <cstdint>
#include <string>

class IScriptHost;
class IScriptObject;

// '-' first: every '-' of the text is removed and the value read from the rest is negated once
// ("--5" is -5); anything else is read as it is ("+5" is 0). Negation wraps at the int32 range
// (the negation of the smallest value is itself).
std::int32_t EvaluateOperand(const std::string& text, IScriptObject* object, IScriptHost* host);
// A word that begins with a digit is read as a decimal integer (digits up to the first other
// character; past the int32 range it saturates); otherwise a name as described above.
std::int32_t ReadVariable(const std::string& text, IScriptObject* object, IScriptHost* host);
// "==", ">", "<", ">=", "<=" on signed 32-bit values; any other word (there is no "!=") is false.
bool Compare(const std::string& op, std::int32_t a, std::int32_t b);
// One of the five comparison words that Compare knows.
bool IsComparison(const std::string& op);

// The "sys." names that set_var and add_var act on; a write to any other "sys." name is dropped.
bool SetVarTakesSystemName(const std::string& name);
bool AddVarTakesSystemName(const std::string& name);

// set_var: name := the operand's value. "sys.enable_light" switches the current object's light
// (when it is one); the other "sys." names ignore it.
void SetVar(const std::string& name, const std::string& operand, IScriptObject* object, IScriptHost* host);
// add_var: name += the operand's value (stores wrap at the int32 range). "sys.gold"/"sys.money"
// add to the money and "sys.hp" to the player's hit points, each clamped by the host.
void AddVar(const std::string& name, const std::string& operand, IScriptObject* object, IScriptHost* host);
