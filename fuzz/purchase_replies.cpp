// Arbitrary bytes as the purchase API's replies: as a purchase report's answer and as a product
// list. Neither reader may throw; a settled answer always carries its own figures.
#include "Game/storekit/CStoreFacade.h"
#include "driver/Seeds.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    PURCHASE_INFO info;
    const ReportOutcome outcome = ClassifyReportAnswer(false, body, "u", "p", info);
    if (body.empty() && outcome != ReportOutcome::NotDelivered)
        __builtin_trap();
    if (outcome == ReportOutcome::Refused && body[0] != '{' && info.error == 1)
        __builtin_trap();
    std::vector<CSTORE_ITEM> items;
    if (ParseProductList(body, "appstore", false, items))
        for (const CSTORE_ITEM& item : items)
            if (item.pid.find(".4hourssub") != std::string::npos)
                __builtin_trap();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back("1");
    seeds.push_back("-7\n");
    seeds.push_back(R"({"error":0,"data":{"uid":"1","pid":"a.b","ptype":1,"quantity":5,"increment":5,"total":9}})");
    seeds.push_back(R"({"error":0,"data":{"count":1,"products":[{"pid":"a","name":"n","quantity":1,"quantity2":0,)"
                    R"("quantity3":0,"flag":1,"image":"i.png","price_dollar":"0.99"}]}})");
    seeds.push_back(R"({"error":0,"data":{"products":[{"pid":"x.4hourssub"},[],7,null]}})");
    seeds.push_back("<html>");
}
