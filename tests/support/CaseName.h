#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// A parameterised case's name for test listings: letters and digits kept, every other byte as '_', never empty.
std::string testCaseName(std::string_view label);

// Names each case of a parameterised suite after its parameter's `name`, so listings read "Suite.Test/caseName"
// instead of a byte dump of the parameter.
struct CaseName {
    template<class Param> std::string operator()(const ::testing::TestParamInfo<Param>& info) const
    {
        return testCaseName(info.param.name);
    }
};
