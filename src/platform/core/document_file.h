#pragma once
// Content documents read from their JSON files. A generated document the start-up waits for may
// have a binary copy beside its text (`Menu.scene.json` and `Menu.scene.cbor`), made from that
// text by `WriteBinaryCopy` and read in about half the time of the text's parse. The text stays
// the document: a copy that was made from another text, is damaged or is missing is left aside
// with the reason, and the text is parsed.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/base/json.h"
#include "platform/base/result.h"

namespace grell {

// Whether a document is expected to have a binary copy.
enum class BinaryCopy : bool { None, Expected };

// The document, or why not; `problem` says why an expected binary copy was left aside (for the
// caller to log where it logs, the thread that reads may be another one).
struct DocumentRead {
    Result<Json> document = Error{"not read"};
    std::string problem;
};

// A file's bytes, or none when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::filesystem::path& file);

// `X.json` -> `X.cbor`, beside it.
std::filesystem::path BinaryCopyPath(const std::filesystem::path& jsonFile);

// The document of a JSON file (or where its text goes wrong), from its binary copy when one is
// expected and in step with the text.
// `unreadable` is the error of a file that cannot be read.
DocumentRead ReadDocumentFile(const std::filesystem::path& jsonFile, BinaryCopy copy = BinaryCopy::None,
                              std::string_view unreadable = "missing");

// Writes the binary copy of the document the JSON file holds now.
Status WriteBinaryCopy(const std::filesystem::path& jsonFile);

// Whether the binary copy is there, made from the file's present text, and reads as the document
// that parsing the text gives; the error says what is wrong.
Status CheckBinaryCopy(const std::filesystem::path& jsonFile);

}  // namespace grell
