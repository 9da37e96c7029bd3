#pragma once

#include "support/HostProcess.h"
#include "support/TempDeviceRoot.h"

#include "platform/foundation/DevicePaths.h"
#include "platform/services/PhotoLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

using RunResult = HostProcess::Result;

// A device root that `quillora install` laid out in a scratch folder, and the command run on it.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fs::exists(HostProcess::commandPath())) << "build the quillora target first";
        ASSERT_TRUE(m_scratch.ok());
        m_dir = m_scratch.path();
        m_root = m_dir / "root";
        ASSERT_EQ(quillora({ "install", "--root", m_root }).status, 0);
    }
    void TearDown() override { DevicePaths::setRoot(""); }
    RunResult quillora(std::vector<std::string> args)
    {
        return HostProcess(args, m_dir / ("log" + std::to_string(m_runs++) + ".txt")).wait();
    }
    fs::path writeScript(const std::string& text)
    {
        auto path = m_dir / ("script" + std::to_string(m_scripts++) + ".txt");
        std::ofstream(path) << text;
        return path;
    }
    std::vector<qv::PhotoAsset> assets()
    {
        DevicePaths::setRoot(m_root);
        auto library = qv::PhotoLibrary::open();
        return library ? library->assets() : std::vector<qv::PhotoAsset> {};
    }
    // A running host's script begins with this line; a notification posted once waitForScriptStart() returns is
    // one that the script's waits see (they count deliveries from the script's start).
    static constexpr const char* kScriptStartLine = "dump script-start\n";
    void waitForScriptStart()
    {
        const auto started = m_dir / "shots" / "script-start.json";
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!fs::exists(started) && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(fs::exists(started)) << "the host's script never began";
    }
    std::string dump(const std::string& name)
    {
        std::ifstream in(m_dir / "shots" / (name + ".json"));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    TempDeviceRoot m_scratch { TempDeviceRoot::Options { .deviceRoot = false } };
    fs::path m_dir;
    fs::path m_root;
    int m_runs { 0 };
    int m_scripts { 0 };
};
