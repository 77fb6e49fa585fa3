// SPDX-License-Identifier: MIT
#include "platform/scripted/trace.h"

#include <charconv>
#include <cstdint>
#include <version>

#include "platform/scripted/scripted_backend.h"
#include "platform/scripted/shortest_decimal.h"

namespace torvane {
namespace {

std::string JsonString(std::string_view s) {
    static const char* hex = "0123456789abcdef";
    std::string j = "\"";
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            j += '\\';
            j += ch;
        } else if (c < 0x20) {
            j += "\\u00";
            j += hex[c >> 4];
            j += hex[c & 15];
        } else {
            j += ch;
        }
    }
    return j + "\"";
}

template <typename T>
std::string Chars(T v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, res.ptr);
}

#if !defined(__cpp_lib_to_chars)
// A standard library with std::to_chars for integers only (the WebAssembly
// build's): the same text for floating point, written by our own.
std::string Chars(float v) { return ShortestDecimal(v); }
std::string Chars(double v) { return ShortestDecimal(v); }
#endif

std::string VarJson(const Value& v) {
    if (v.empty()) return R"(["empty"])";
    return std::string("[\"") + TypeName(v.type()) + "\"," + ShortestNumber(v) + "]";
}

std::string ActorJson(const ControlArray& actor) {
    const Image& img = actor.Item(0);
    const auto frame = actor.FrameShownBy(0);
    return std::string("{\"frame\":") + (frame ? std::to_string(*frame) : "null") +
           ",\"left\":" + ShortestNumber(img.Left()) + ",\"top\":" + ShortestNumber(img.Top()) +
           ",\"width\":" + std::to_string(img.Width()) + ",\"height\":" + std::to_string(img.Height()) + "}";
}

}  // namespace

std::string ShortestNumber(float v) { return Chars(v); }

std::string ShortestNumber(const Value& v) {
    switch (v.type()) {
    case Value::Type::Single: return Chars(static_cast<float>(v.number()));
    case Value::Type::Double: return Chars(v.number());
    default: return Chars(static_cast<std::int64_t>(v.number()));
    }
}

void WriteTrace(std::ostream& out, std::string_view event, const FormRuntime& runtime,
                const std::optional<ScriptedBackend::Message>& message) {
    const Form1Code& c = runtime.code();
    const Form& f = runtime.form();
    const auto t = runtime.TimersEnabled();
    auto b = [](bool x) { return x ? "true" : "false"; };

    std::string line = "{\"event\":" + JsonString(event) + ",\"vars\":{";
    line += "\"usiX\":" + VarJson(c.usiX) + ",\"usiY\":" + VarJson(c.usiY) + ",\"score\":" + VarJson(c.score) +
            ",\"walk\":" + VarJson(c.walk) + ",\"hitoX\":" + VarJson(c.hitoX) + ",\"hitoY\":" + VarJson(c.hitoY) +
            ",\"punch\":" + VarJson(c.punch) + ",\"tumble\":" + VarJson(c.tumble) + "}";
    line += std::string(",\"timers\":[") + b(t[0]) + "," + b(t[1]) + "," + b(t[2]) + "]";
    line += ",\"usi\":" + ActorJson(f.usi) + ",\"hito\":" + ActorJson(f.hito);
    if (const auto& p = f.LastPrint())
        line += ",\"text\":{\"x\":" + ShortestNumber(p->x) + ",\"y\":" + ShortestNumber(p->y) +
                ",\"text\":" + JsonString(p->text) + "}";
    else
        line += ",\"text\":null";
    if (const auto& m = message)
        line += ",\"msgbox\":{\"prompt\":" + JsonString(m->prompt) + ",\"title\":" + JsonString(m->title) +
                ",\"style\":" + std::to_string(m->style) + "}";
    else
        line += ",\"msgbox\":null";
    line += std::string(",\"ended\":") + b(runtime.ended()) + "}\n";
    out << line;
}

}  // namespace torvane
