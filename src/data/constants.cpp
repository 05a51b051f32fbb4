/*
 * Supplies game-type names, the rank table and the deployment settings, meaning the service
 * addresses, credentials, advertising ids and master server that Constants holds. A Deployment
 * starts from the built-in defaults; deployment.json and then the GRELL_ environment variables
 * overwrite single fields, so the environment wins. Both sources go through the kSettings table
 * and Take, which stores a value only after its length and form have been accepted, so a refused
 * value leaves the earlier one standing. Apply runs last and turns the finished Deployment into
 * the Constants fields.
 */
#include "data/constants.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/base/json.h"
#include "platform/base/log.h"

namespace grell {

// A value without a case leaves the switch and comes back as its number in decimal, so the result
// is never empty.
std::string GameplayName(Gameplay gameplay) {
    switch (gameplay) {
        case Gameplay::Shooter: return "Shooter";
        case Gameplay::HideAndSeek: return "HideAndSeek";
        case Gameplay::Tag: return "Tag";
    }
    return std::to_string(static_cast<int>(gameplay));
}

void Constants::Reset() {
    // Replaces the whole state object, so a field added to ConstantsState later is reset too
    // without a change here.
    EngineLocal<ConstantsState>::Current() = ConstantsState{};
}

std::string Constants::GameTypeName(int mapTable, bool deathmatch) {
    // The parts are joined without separators: with name "G", integer version 3 and map table 2
    // the result is "G3DM2" for a deathmatch and "G32" otherwise.
    return GAME_NAME.Get() + std::to_string(GAME_VERSION) + (deathmatch ? "DM" : "") + std::to_string(mapTable);
}

std::vector<RankStep> Constants::RankLadder() {
    return {
        {"Private", 0, TO_PRIVATE_STRING},
        {"Private 2", TO_PRIVATE2, TO_PRIVATE2_STRING},
        {"Specialist", TO_SPECIALIST, TO_SPECIALIST_STRING},
        {"Corporal", TO_CORPORAL, TO_CORPORAL_STRING},
        {"Sergeant", TO_SERGEANT, TO_SERGEANT_STRING},
        {"Officer", TO_OFFICER, TO_OFFICER_STRING},
        {"Lieutenant", TO_LIEUTENANT, TO_LIEUTENANT_STRING},
        {"Captain", TO_CAPTAIN, TO_CAPTAIN_STRING},
        {"Major", TO_MAJOR, TO_MAJOR_STRING},
        {"Colonel", TO_COLONEL, TO_COLONEL_STRING},
        {"General", TO_GENERAL, TO_GENERAL_STRING},
    };
}

// --- deployment settings ---------------------------------------------------------------------------

namespace {

// The deployment settings while they are being read; applied to Constants at the end.
struct Deployment {
    // The defaults do not pass through Normalise. A default base address must therefore be written
    // without a trailing slash, because Apply appends the service paths directly.
    std::string webServiceUrl{Constants::kDefaultWebServiceUrl};
    std::string serverLocatorUrl{Constants::kDefaultServerLocatorUrl};
    std::string serverUser{Constants::kDefaultServerUser};
    std::string serverKey{Constants::kDefaultServerKey};
    std::string adsAndroidAppId{Constants::kDefaultAdsAndroidAppId};
    std::string adsIosAppId{Constants::kDefaultAdsIosAppId};
    std::string adsPublisherKey{Constants::kDefaultAdsPublisherKey};
    std::string masterServerHost{Constants::kDefaultMasterServerHost};
    // Kept as text so that one member-pointer type in Setting fits all fields; Apply converts it
    // back to a number.
    std::string masterServerPort{std::to_string(Constants::kDefaultMasterServerPort)};
    std::string ipEchoUrl{Constants::kDefaultIpEchoUrl};
};

enum class Form { BaseUrl, UpperAlnum, Alnum, Hex, Host, Port };

struct Setting {
    std::string_view name;
    Form form;
    // Names the Deployment field that receives the value, which lets Take store any setting
    // without a branch per name.
    std::string Deployment::*value;
    std::size_t length = 0;  // the exact number of characters, or 0 for any
};

// The server user is 12 characters and its key 16; the advertising ids and the publisher key 32.
constexpr std::array<Setting, 10> kSettings = {{
    {Constants::kWebServiceUrlSetting, Form::BaseUrl, &Deployment::webServiceUrl},
    {Constants::kServerLocatorUrlSetting, Form::BaseUrl, &Deployment::serverLocatorUrl},
    {Constants::kServerUserSetting, Form::UpperAlnum, &Deployment::serverUser, 12},
    {Constants::kServerKeySetting, Form::UpperAlnum, &Deployment::serverKey, 16},
    {Constants::kAdsAndroidAppIdSetting, Form::Alnum, &Deployment::adsAndroidAppId, 32},
    {Constants::kAdsIosAppIdSetting, Form::Alnum, &Deployment::adsIosAppId, 32},
    {Constants::kAdsPublisherKeySetting, Form::Hex, &Deployment::adsPublisherKey, 32},
    {Constants::kMasterServerHostSetting, Form::Host, &Deployment::masterServerHost},
    {Constants::kMasterServerPortSetting, Form::Port, &Deployment::masterServerPort},
    {Constants::kIpEchoUrlSetting, Form::BaseUrl, &Deployment::ipEchoUrl},
}};

bool AllOf(std::string_view text, bool (*accept)(char)) {
    // Empty text is refused here, so a caller that has passed this test may call front() on the
    // value.
    if (text.empty()) return false;
    for (char c : text) {
        if (!accept(c)) return false;
    }
    return true;
}

bool IsDigit(char c) {
    // Compares plain ranges, so the answer does not depend on the locale and a negative char is
    // simply refused.
    return c >= '0' && c <= '9';
}
bool IsUpperAlnum(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z');
}
bool IsAlnum(char c) {
    return IsUpperAlnum(c) || (c >= 'a' && c <= 'z');
}
// Characters of a host name or an IP address literal (IPv6 with colons).
bool IsHostChar(char c) {
    return IsAlnum(c) || c == '.' || c == '-' || c == ':';
}
bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Characters of a base address: no blanks, controls, quotes, query or fragment, which would change
// the requests built on it.
bool IsUrlChar(char c) {
    // Where char is signed, bytes from 0x80 up are negative; as unsigned values they lie above
    // 0x7f, so non-ASCII text is refused alike on every platform.
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x7f && c != '?' && c != '#' && c != '"' && c != '\\' && c != '<' && c != '>';
}

// The value in the form the requests need, or nothing when it does not have the setting's form. A
// base address loses its trailing slashes, since every service path starts with one.
std::optional<std::string> Normalise(Form form, std::string_view value) {
    switch (form) {
        case Form::BaseUrl: {
            while (!value.empty() && value.back() == '/') value.remove_suffix(1);
            std::string_view rest = value;
            if (rest.starts_with("https://")) {
                rest.remove_prefix(8);
            } else if (rest.starts_with("http://")) {
                rest.remove_prefix(7);
            } else {
                return std::nullopt;
            }
            // A slash straight after the scheme means that the host is missing. The empty() test
            // has to come before front().
            if (rest.empty() || rest.front() == '/' || !AllOf(value, IsUrlChar)) return std::nullopt;
            return std::string(value);
        }
        case Form::UpperAlnum: return AllOf(value, IsUpperAlnum) ? std::optional(std::string(value)) : std::nullopt;
        case Form::Alnum: return AllOf(value, IsAlnum) ? std::optional(std::string(value)) : std::nullopt;
        case Form::Hex: return AllOf(value, IsHex) ? std::optional(std::string(value)) : std::nullopt;
        case Form::Host:
            // 253 characters is the longest host name DNS allows in text form. AllOf must run
            // before front(), since it refuses an empty value.
            if (value.size() > 253 || !AllOf(value, IsHostChar) || value.front() == '-') return std::nullopt;
            return std::string(value);
        case Form::Port: {
            // At most five digits keeps std::stoi within int, the largest possible input being
            // 99999.
            if (value.size() > 5 || !AllOf(value, IsDigit)) return std::nullopt;
            const int port = std::stoi(std::string(value));
            if (port < 1 || port > 65535) return std::nullopt;
            // Writing the number back drops leading zeros: "00080" becomes "80", while "0" and
            // "70000" were refused by the range test.
            return std::to_string(port);
        }
    }
    return std::nullopt;
}

// Takes one value; a value of the wrong form is reported by setting name only. A refused setting
// is for the player to know (Log::Tell).
void Take(Deployment& deployment, const Setting& setting, std::string_view value, std::string_view source) {
    // Measures the raw value, before Normalise can shorten it. The base address rows have length
    // 0, so their trailing slashes do not count against them.
    if (setting.length != 0 && value.size() != setting.length) {
        Log::Tell(LogType::Error, "Deployment setting " + std::string(setting.name) + " from " + std::string(source) +
                                      " does not have the expected length of " + std::to_string(setting.length) +
                                      " characters; it is ignored.");
        return;
    }
    if (auto normalised = Normalise(setting.form, value)) {
        // The member access binds first, so this reads setting.value and then writes to the field
        // of deployment it points to.
        deployment.*setting.value = std::move(*normalised);
        return;
    }
    Log::Tell(LogType::Error, "Deployment setting " + std::string(setting.name) + " from " + std::string(source) +
                                  " does not have the expected form; it is ignored.");
}

void ReadFile(Deployment& deployment, const std::filesystem::path& file) {
    constexpr std::string_view kSource = "deployment.json";
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    // An empty file sets the fail bit on text, not on in, so it passes the read check below and
    // reaches the parser as empty text.
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        Log::Tell(LogType::Error, "Could not read deployment.json; the built-in deployment settings are used.");
        return;
    }
    // The parser's message quotes the text it stopped at, which may be a secret: it is not passed on.
    Result<Json> parsed = ParseJson(text.str());
    // value() is consulted only once the parse is known to have succeeded.
    if (!parsed || !parsed.value().is_object()) {
        Log::Tell(LogType::Error, "deployment.json is not a JSON object; the built-in deployment settings are used.");
        return;
    }
    for (const auto& [key, value] : parsed.value().items()) {
        const Setting* setting = nullptr;
        for (const Setting& candidate : kSettings) {
            if (candidate.name == key) setting = &candidate;
        }
        if (!setting) {
            Log::Tell(LogType::Warning, "deployment.json names no deployment setting \"" + key + "\"; it is ignored.");
            continue;
        }
        // The port has to be quoted as well: "8080" is accepted, the bare number 8080 is not. A
        // bad entry is skipped and the remaining ones are still read.
        if (!value.is_string()) {
            Log::Tell(LogType::Error,
                      "Deployment setting " + key + " in deployment.json is not a text; it is ignored.");
            continue;
        }
        Take(deployment, *setting, value.get<std::string>(), kSource);
    }
}

void ReadEnvironment(Deployment& deployment) {
    for (const Setting& setting : kSettings) {
        // getenv needs a terminated string, which a string_view does not promise. The full
        // variable name also serves as the source in messages.
        const std::string variable = "GRELL_" + std::string(setting.name);
        // A variable that is set but empty is not null: Take refuses it with an error, and it does
        // not clear the value from the file.
        if (const char* value = std::getenv(variable.c_str())) Take(deployment, setting, value, variable);
    }
}

void Apply(const Deployment& d) {
    // Nothing is inserted between base and path, so this relies on Normalise having removed
    // trailing slashes.
    Constants::URL_TOP_TEN = d.webServiceUrl + std::string(Constants::kTopTenPath);
    Constants::URL_SCORE = d.webServiceUrl + std::string(Constants::kScorePath);
    Constants::URL_LOGIN = d.webServiceUrl + std::string(Constants::kLoginPath);
    Constants::URL_GET_PLAYER_SCORE = d.webServiceUrl + std::string(Constants::kPlayerScorePath);
    Constants::URL_GET_TIME_DATE = d.webServiceUrl + std::string(Constants::kTimeDatePath);
    Constants::URL_GET_SERVER = d.serverLocatorUrl + std::string(Constants::kServerPath);
    // User and key values taken by Take consist of capitals and digits only, so they need no
    // escaping inside a path.
    Constants::SERVER_USER_AND_KEY = "/user/" + d.serverUser + "/key/" + d.serverKey;
    Constants::ADS_ANDROID_APP_ID = d.adsAndroidAppId;
    Constants::ADS_IOS_APP_ID = d.adsIosAppId;
    Constants::ADS_PUBLISHER_KEY = d.adsPublisherKey;
    Constants::MASTER_SERVER_HOST = d.masterServerHost;
    // stoi throws on text that is no number; the field holds either the converted default or
    // digits that Normalise has checked.
    Constants::MASTER_SERVER_PORT = std::stoi(d.masterServerPort);
    Constants::IP_ECHO_URL = d.ipEchoUrl;
}

}  // namespace

void Constants::ResetDeployment() {
    // Uses the built-in defaults alone; neither the file nor the environment is consulted.
    Apply(Deployment{});
}

void Constants::LoadDeployment(const std::filesystem::path& dataDir) {
    // Starts from the defaults on each call, so a setting since removed from its source returns to
    // its default.
    Deployment deployment;
    const std::filesystem::path file = dataDir / "deployment.json";
    std::error_code error;
    // The error_code overload reports failure instead of throwing. A missing file is skipped
    // silently; ReadFile logs only when a file is there but cannot be used.
    if (std::filesystem::is_regular_file(file, error)) ReadFile(deployment, file);
    ReadEnvironment(deployment);
    Apply(deployment);
}

}  // namespace grell
