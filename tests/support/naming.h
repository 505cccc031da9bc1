#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tavrel::fixtures {

// Names each generated case after its row's name field, so a failure points at the row.
struct ByName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return info.param.name;
    }
};

}  // namespace tavrel::fixtures
