// SPDX-License-Identifier: MIT
#pragma once
// The trace of a scripted run: one JSON object per line with the game's whole
// visible state, the golden record that pins the game's behaviour.

#include <ostream>
#include <string>
#include <string_view>

#include "host/form_runtime.h"
#include "platform/scripted/scripted_backend.h"
#include "runtime/value.h"

namespace torvane {

void WriteTrace(std::ostream& out, std::string_view event, const FormRuntime& runtime,
                const std::optional<ScriptedBackend::Message>& message);

// A number in the shortest form that reads back to the same value of its type.
std::string ShortestNumber(const Value& v);
std::string ShortestNumber(float v);

}  // namespace torvane
