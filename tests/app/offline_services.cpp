// Every run of the executable from these tests finds its web addresses (the game's web service,
// the server locator, the IP echo) on a loopback server of the test process that answers "not
// found": no run reaches a real network address, and each request fails at once. The runs inherit
// the addresses as deployment settings from the environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "data/constants.h"
#include "support/test_server.h"

namespace grell {
namespace {

class OfflineServices : public ::testing::Environment {
public:
    void SetUp() override {
        server_ = std::make_unique<testing::TestServer>();
        for (std::string_view setting :
             {Constants::kWebServiceUrlSetting, Constants::kServerLocatorUrlSetting, Constants::kIpEchoUrlSetting})
            setenv(("GRELL_" + std::string(setting)).c_str(), server_->BaseUrl().c_str(), 1);
    }
    void TearDown() override { server_.reset(); }

private:
    std::unique_ptr<testing::TestServer> server_;
};

[[maybe_unused]] const ::testing::Environment* const kOfflineServices =
    ::testing::AddGlobalTestEnvironment(new OfflineServices);

}  // namespace
}  // namespace grell
