#pragma once

// A title-2 battle over the unit data of the content build, on a saver state of its own; the
// data are a copy the test may change.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "saver/Title2Battle.h"
#include "saver/tests/SaverTestSupport.h"

namespace zv::saver::testing {

class Title2BattleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        s = MakeState(SaverBuild::Saver, 800, 600, 5);
        std::ifstream in(ProgramDir() + "/ZvsaverData/RCDATA201.bin", std::ios::binary);
        data.assign(std::istreambuf_iterator<char>(in), {});
        ASSERT_EQ(data.size(), std::size_t(kDemoBlockSize));
        battle = std::make_unique<Title2Battle>(*s);
        battle->SetUnits(data.data() + kDemoUnitOffset, kDemoUnitRows);
    }
    std::unique_ptr<SaverState> s;
    std::vector<uint8_t> data;
    std::unique_ptr<Title2Battle> battle;
};

}  // namespace zv::saver::testing
