/*
 * Loads JSON documents from disk, by way of a binary copy where one is expected, and makes and
 * checks such copies. The JSON text is read first on every path, because a copy is accepted only
 * when held against the text it was made from. Failures come back in the results and nothing is
 * logged here, so the functions can run on a worker thread.
 */
#include "platform/core/document_file.h"

#include <fstream>
#include <optional>
#include <sstream>

#include <fmt/format.h>

namespace grell {

// Binary mode keeps line endings as they are on disk, so the bytes compared with a copy are the
// same on each platform. An empty file gives an empty string, not nullopt, which stands for a file
// that could not be opened.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream bytes;
    bytes << in.rdbuf();
    return std::move(bytes).str();
}

std::filesystem::path BinaryCopyPath(const std::filesystem::path& jsonFile) {
    std::filesystem::path copy = jsonFile;
    // Only the last extension is replaced, so `Menu.scene.json` keeps its `.scene` part.
    return copy.replace_extension(".cbor");
}

// An unreadable JSON file is an error even when its binary copy is there.
DocumentRead ReadDocumentFile(const std::filesystem::path& jsonFile, BinaryCopy copy, std::string_view unreadable) {
    DocumentRead read;
    const std::optional<std::string> text = ReadFileBytes(jsonFile);
    if (!text) {
        read.document = Error{std::string(unreadable)};
        return read;
    }
    if (copy == BinaryCopy::Expected) {
        const std::filesystem::path copyFile = BinaryCopyPath(jsonFile);
        if (const std::optional<std::string> binary = ReadFileBytes(copyFile)) {
            Result<Json> document = ReadBinaryDocument(*binary, *text);
            if (document) {
                read.document = std::move(document);
                return read;
            }
            // A bad copy is not a failure of the read: `problem` is filled in and the text is
            // still parsed below, so a caller may get a good document and a problem together.
            read.problem = fmt::format("Binary copy {} is unusable ({}); {} is parsed instead", copyFile.string(),
                                       document.error(), jsonFile.filename().string());
        } else {
            read.problem = fmt::format("Binary copy {} is missing; {} is parsed instead", copyFile.string(),
                                       jsonFile.filename().string());
        }
    }
    read.document = ParseJson(*text);
    return read;
}

Status WriteBinaryCopy(const std::filesystem::path& jsonFile) {
    const std::optional<std::string> text = ReadFileBytes(jsonFile);
    if (!text) return Error{"Cannot read " + jsonFile.string()};
    // Parsed before the output file is opened, since opening truncates it: a text that does not
    // parse leaves an existing copy untouched.
    Result<Json> document = ParseJson(*text);
    if (!document) return Error{fmt::format("{} does not parse: {}", jsonFile.string(), document.error())};
    const std::filesystem::path copyFile = BinaryCopyPath(jsonFile);
    std::ofstream out(copyFile, std::ios::binary | std::ios::trunc);
    out << MakeBinaryDocument(*text, document.value());
    // Closed before the test, because buffered bytes may first fail to reach the disk at the
    // close, and that failure shows in the stream state.
    out.close();
    if (!out) return Error{"Cannot write " + copyFile.string()};
    return {};
}

Status CheckBinaryCopy(const std::filesystem::path& jsonFile) {
    const std::optional<std::string> text = ReadFileBytes(jsonFile);
    if (!text) return Error{"Cannot read " + jsonFile.string()};
    const std::filesystem::path copyFile = BinaryCopyPath(jsonFile);
    const std::optional<std::string> binary = ReadFileBytes(copyFile);
    if (!binary) return Error{copyFile.string() + " is missing"};
    Result<Json> fromCopy = ReadBinaryDocument(*binary, *text);
    if (!fromCopy) return Error{fmt::format("{}: {}", copyFile.string(), fromCopy.error())};
    Result<Json> fromText = ParseJson(*text);
    if (!fromText) return Error{fmt::format("{} does not parse: {}", jsonFile.string(), fromText.error())};
    // The copy was accepted for this text, but that alone does not show that its content is right,
    // so both documents are compared.
    if (!SameDocument(fromCopy.value(), fromText.value()))
        return Error{copyFile.string() + " reads as another document"};
    return {};
}

}  // namespace grell
