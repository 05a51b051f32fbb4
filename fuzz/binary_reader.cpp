// Fuzzes the binary record reader with the shapes the game stores: any input must either be refused
// with an error text or read into a graph that the writer writes back, that reads again, and that
// writes the same bytes a second time.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/base64.h"
#include "platform/storage/binary_collections.h"
#include "platform/storage/binary_format.h"

namespace {

using namespace grell::nrbf;

const TypeRef& Kind() {
    static const TypeRef type = EnumType("Records+Kind", "Game");
    return type;
}
const TypeRef& Record() {
    static const TypeRef type = ClassType("Record", "Game");
    return type;
}

const ClassAllowList& Allowed() {
    static const ClassAllowList allowed = [] {
        ClassAllowList list;
        AllowDictionary(list, Kind(), DictionaryType(Int32Type(), Record()));
        AllowDictionary(list, Int32Type(), Record());
        AllowDictionary(list, Int32Type(), Int32Type());
        AllowDictionary(list, StringType(), Record());
        AllowEnum(list, Kind());
        AllowList(list, Int32Type());
        AllowList(list, StringType());
        list.Allow("Record");
        return list;
    }();
    return allowed;
}

// The collection readers over whatever was read; their answers do not matter, only that they give one.
void ReadShapes(const ClassPtr& root) {
    const Value value = root;
    if (auto outer = ReadDictionary(value, Kind(), DictionaryType(Int32Type(), Record()))) {
        for (const auto& [key, inner] : outer.value()) {
            (void)ReadEnumValue(key, Kind());
            (void)ReadDictionary(inner, Int32Type(), Record());
        }
    }
    (void)ReadDictionary(value, Int32Type(), Int32Type());
    (void)ReadDictionary(value, StringType(), Record());
    (void)ReadInt32List(value);
    (void)ReadStringList(value);
    for (std::size_t i = 0; i < root->values.size(); ++i) {
        (void)Int32Member(*root, root->layout->names[i]);
        (void)StringMember(*root, root->layout->names[i]);
        (void)ReadInt32List(root->values[i]);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    (void)grell::Base64Decode(bytes);

    auto root = ReadStream(bytes, Allowed());
    if (!root) return 0;
    ReadShapes(root.value());

    auto written = WriteStream(root.value());
    if (!written) __builtin_trap();
    auto again = ReadStream(written.value(), Allowed());
    if (!again) __builtin_trap();
    auto rewritten = WriteStream(again.value());
    if (!rewritten || rewritten.value() != written.value()) __builtin_trap();
    return 0;
}
