#pragma once
// Static utilities of the game. The content asset is reached through DataCont() from everywhere.
#include <memory>
#include <string_view>

#include "data/data_container.h"
#include "platform/result.h"

namespace grell {

class Helpers {
public:
    Helpers() = delete;

    // --- the content asset ---------------------------------------------------------------------
    // The loaded content asset. The first read loads "dataContainer" through the resources of the
    // engine in use and keeps it for the whole process; while the asset cannot be found the result
    // is none and the next read tries again.
    static std::shared_ptr<DataContainer> DataCont();
    static void SetDataCont(std::shared_ptr<DataContainer> value) { dataCont_ = std::move(value); }

    // Start-up: the content asset must be there. Loads it and fails with kMissingDataContainer
    // (and the resource folder searched) when it is not.
    static Status CheckDataCont();
    static constexpr std::string_view kMissingDataContainer =
        "The content asset \"dataContainer\" is missing or unreadable; the game cannot start without it.";

private:
    static inline std::shared_ptr<DataContainer> dataCont_;
};

}  // namespace grell
