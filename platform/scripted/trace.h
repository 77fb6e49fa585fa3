#pragma once
// The trace of a scripted run: one JSON object per line with the game's whole
// visible state, the golden record that pins the game's behaviour.

#include <ostream>
#include <string>
#include <string_view>

#include "game/value.h"
#include "platform/form_runtime.h"

namespace torvane {

class ScriptedHost;

void WriteTrace(std::ostream& out, std::string_view event, const FormRuntime& runtime, const ScriptedHost& host);

// A number in the shortest form that reads back to the same value of its type.
std::string ShortestNumber(const Value& v);
std::string ShortestNumber(float v);

}  // namespace torvane
