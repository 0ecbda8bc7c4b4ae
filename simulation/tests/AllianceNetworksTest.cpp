#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "rules/records/MapRecords.h"
#include "rules/search/SupplyNetwork.h"
#include "simulation/CommandInterpreter.h"
#include "simulation/tests/SimTestSupport.h"
#include "simulation/tests/StepFixture.h"

namespace zv::sim::steptest {
namespace {

// Country 0's road from its capital runs through a town of country 2 to a town of its own. The
// foreign town stops the road until the two become allies: the alliance change recomputes the
// networks of every country, on the shadow (as the step translates it) and on the live tables (as
// the journal executes it).
class AllianceNetworksTest : public StepWorld {
  protected:
    void SetUp() override {
        map.Country(2, 1000);
        std::vector<std::pair<int, int>> road;
        for (int x = 2; x <= 12; ++x) road.emplace_back(x, 4);
        map.RoadPath(road);
        map.AddSite(0, 0, 2, 4);
        map.AddSite(3, 2, 7, 4);
        ownTown = map.AddSite(3, 0, 12, 4);
        Ready();
        rules::RecomputeAllSupplyNetworks(*Live());
        rules::RecomputeAllSupplyNetworks(*Shadow());
    }
    std::uint8_t Supplied(rules::TableId table) {
        return Site(ownTown, table)[rules::SiteRecord::kSupplied];
    }
    std::uint16_t ownTown = 0;
};

TEST_F(AllianceNetworksTest, AConcludedAllianceOpensTheAllysRoad) {
    ASSERT_EQ(Supplied(rules::TableId::ShadowSite), 0);
    ASSERT_EQ(Supplied(rules::TableId::Site), 0);

    auto shadow = Shadow();
    EXPECT_EQ((AllianceChangeCommand{2, 0, kAllianceConclude, 1}.Apply(*shadow)), 1);
    EXPECT_EQ(Supplied(rules::TableId::ShadowSite), 1);
    EXPECT_EQ(Supplied(rules::TableId::Site), 0);

    ExecuteCommandList(*sim, testing::Journal({testing::Record([](testing::RecordSink& s) {
        WriteCommand(s, AllianceChangeCommand{2, 0, kAllianceConclude, 1});
    })}));
    EXPECT_EQ(Country(0, rules::TableId::Country)[rules::CountryRecord::kAllianceMask], 0x05);
    EXPECT_EQ(Supplied(rules::TableId::Site), 1);

    // Breaking it again closes the road on both.
    EXPECT_EQ((AllianceChangeCommand{2, 0, kAllianceBreak, 1}.Apply(*shadow)), 1);
    EXPECT_EQ(Supplied(rules::TableId::ShadowSite), 0);
}

TEST_F(AllianceNetworksTest, ARefusedProposalLeavesTheNetworksAlone) {
    auto shadow = Shadow();
    EXPECT_EQ((AllianceChangeCommand{2, 0, kAllianceConclude, 0}.Apply(*shadow)), 0);
    EXPECT_EQ(Supplied(rules::TableId::ShadowSite), 0);
}

}  // namespace
}  // namespace zv::sim::steptest
