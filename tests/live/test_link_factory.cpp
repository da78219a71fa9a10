// The live connection factory against the stand-in renderer and live
// library: which renderer it picks, when it launches and waits, its
// exceptions, its release of the library, and a scene sent end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <stdexcept>

#include "LightFactory.h"
#include "LightLinkFactory.h"
#include "RendererRegistry.h"
#include "kovSceneapi_oo.h"
#include "LiveFixtures.h"
#include "tessarolive_loader.h"

using namespace kovtest;

namespace {

std::string text(int number) { return std::to_string(number); }
std::wstring wtext(int number) { return std::to_wstring(number); }

// Free loopback ports in increasing order.
std::vector<int> freePorts(std::size_t count)
{
    std::vector<int> ports;
    while (ports.size() < count) {
        int port = freePort();
        if (std::find(ports.begin(), ports.end(), port) == ports.end()) ports.push_back(port);
    }
    std::sort(ports.begin(), ports.end());
    return ports;
}

// The live connection's sleep replaced while this object lives: each wait is
// recorded and, instead of waiting, runs onWait with the number of the wait
// (from 1).
class RecordedWaits {
public:
    explicit RecordedWaits(std::function<void(std::size_t)> onWait = nullptr) : onWait_(std::move(onWait))
    {
        current = this;
        replaced_ = RendererRegistry::setSleep(&record);
    }
    ~RecordedWaits()
    {
        RendererRegistry::setSleep(replaced_);
        current = nullptr;
    }
    RecordedWaits(const RecordedWaits&) = delete;
    RecordedWaits& operator=(const RecordedWaits&) = delete;

    std::vector<unsigned> waits;

private:
    static void record(unsigned milliseconds)
    {
        current->waits.push_back(milliseconds);
        if (current->onWait_) current->onWait_(current->waits.size());
    }
    static RecordedWaits* current;
    std::function<void(std::size_t)> onWait_;
    RendererRegistry::SleepFunction replaced_ = nullptr;
};

RecordedWaits* RecordedWaits::current = nullptr;

class LinkFactoryTest : public ::testing::Test, protected kovtest::StandinInstallation {
protected:
    LinkFactoryTest() : StandinInstallation(L"factory") {}

    std::string calls() { return readFile(scratch.file(L"calls.txt")); }
    // The hello line and verdict of the first connection a renderer accepted
    // or refused on a port.
    std::string session(int port) { return readFile(scratch.file(L"session-" + wtext(port) + L"-1.txt")); }
    // An instance list entry of a renderer that does not exist (it carries
    // this process's id, so the library takes it for a live one).
    void listFake(const std::wstring& name, const std::string& entry)
    {
        writeFile(scratch.file(L"instance-" + wtext(static_cast<int>(GetCurrentProcessId())) + L"-" + name +
                               L".txt"),
                  entry);
    }
    // Renderers that the launch started (started without arguments).
    int launches()
    {
        int count = 0;
        for (const std::wstring& name : listFiles(scratch.path(), L"started-*.txt")) {
            if (readFile(scratch.file(name)) == "arguments=0\n") ++count;
        }
        return count;
    }
    // The launches, once the first launched renderer announced its start
    // (bounded wait: the launch does not wait for it).
    int launchesOnceStarted()
    {
        DWORD wait = GetTickCount();
        while (launches() == 0 && GetTickCount() - wait < 10000) Sleep(50);
        return launches();
    }
    void setRegistryPorts(DWORD port, bool withMax)
    {
        registry.setDword(HKEY_LOCAL_MACHINE, L"Tessaro 9", L"FarlinkPort", port);
        if (withMax) registry.setDword(HKEY_LOCAL_MACHINE, L"Tessaro 9", L"FarlinkMaxPort", 65535);
    }
    static std::string errorOf(kov::LightLinkFactory& factory)
    {
        try {
            factory.api();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "no exception";
    }
};

const char* const kConnectFailed = "could not initialize and connect to Tessaro";

TEST_F(LinkFactoryTest, ConnectsToTheHighestListedPortOfMajor8OrLater)
{
    std::vector<int> p = freePorts(3);
    StandinRenderer old(scratch.path(), L"--major 7 --port " + wtext(p[2]));
    StandinRenderer eight(scratch.path(), L"--major 8 --port " + wtext(p[0]));
    StandinRenderer nine(scratch.path(), L"--major 9 --port " + wtext(p[1]));
    ASSERT_TRUE(old.ready() && eight.ready() && nine.ready());
    const std::wstring logPath = testLogFolder(L"factory") + L"\\sceneapi.log";
    std::size_t logBefore = readFile(logPath).size();
    {
        kov::LightLinkFactory factory;
        EXPECT_NE(factory.api(), nullptr);
        EXPECT_EQ(session(p[1]), "KOVLINK id=4294967295 mode=1 accepted\n");
    }
    // The list as the library gave it, in one DEBUG line of the factory, its
    // line breaks escaped.
    const std::string log = readFile(logPath).substr(logBefore);
    const std::string line =
        "LightLinkFactory\\.cpp:[0-9]+ - [0-9:.]{12} DEBUG:  running_tessaro_list: "
        "(<tessaro_instance>[^\\\\\r\n]*</tessaro_instance>\\\\n){3}\r\n";
    EXPECT_TRUE(std::regex_search(log, std::regex(line))) << Escaped(log);
    EXPECT_EQ(calls(), "initialize\nid 4294967295\ninstanceList\nconnect 127.0.0.1 " + text(p[1]) +
                           " 1 accepted\nafterConnectCheck\nafterConnect\ndisconnect\nunload\n");
    EXPECT_EQ(launches(), 0);
}

TEST_F(LinkFactoryTest, PrefersTheRememberedPortAfterClose)
{
    std::vector<int> p = freePorts(3);
    StandinRenderer low(scratch.path(), L"--port " + wtext(p[0]));
    StandinRenderer middle(scratch.path(), L"--port " + wtext(p[1]));
    ASSERT_TRUE(low.ready() && middle.ready());
    kov::LightLinkFactory factory;
    factory.api();
    factory.close();
    StandinRenderer high(scratch.path(), L"--port " + wtext(p[2]));
    ASSERT_TRUE(high.ready());
    factory.api();
    factory.close();
    const std::string once = "initialize\nid 4294967295\ninstanceList\nconnect 127.0.0.1 " + text(p[1]) +
                             " 1 accepted\nafterConnectCheck\nafterConnect\n" + "disconnect\nunload\n";
    EXPECT_EQ(calls(), once + once);
}

TEST_F(LinkFactoryTest, ListedRendererThatRefusesIsAnErrorWithoutFallback)
{
    std::vector<int> p = freePorts(2);
    StandinRenderer refusing(scratch.path(), L"--refuse --port " + wtext(p[0]));
    StandinRenderer registered(scratch.path(), L"--hidden --port " + wtext(p[1]));
    ASSERT_TRUE(refusing.ready() && registered.ready());
    setRegistryPorts(static_cast<DWORD>(p[1]), true);
    {
        kov::LightLinkFactory factory;
        EXPECT_EQ(errorOf(factory), "Connection failed, presumed rejected by Tessaro");
    }
    EXPECT_EQ(session(p[0]), "KOVLINK id=4294967295 mode=1 refused\n");
    EXPECT_EQ(calls(), "initialize\nid 4294967295\ninstanceList\nconnect 127.0.0.1 " + text(p[0]) +
                           " 1 failed\ndisconnect\nunload\n");
    EXPECT_FALSE(fileExists(scratch.file(L"session-" + wtext(p[1]) + L"-1.txt")));
    EXPECT_EQ(launches(), 0);
}

TEST_F(LinkFactoryTest, RegistryPortWhenNoRendererOf8OrLaterIsListed)
{
    std::vector<int> p = freePorts(2);
    StandinRenderer old(scratch.path(), L"--major 7 --port " + wtext(p[1]));
    StandinRenderer registered(scratch.path(), L"--hidden --port " + wtext(p[0]));
    ASSERT_TRUE(old.ready() && registered.ready());
    setRegistryPorts(static_cast<DWORD>(p[0]), false);  // no FarlinkMaxPort: status -1
    {
        kov::LightLinkFactory factory;
        EXPECT_NE(factory.api(), nullptr);
    }
    EXPECT_EQ(session(p[0]), "KOVLINK id=4294967295 mode=1 accepted\n");
    EXPECT_EQ(calls(), "initialize\nid 4294967295\ninstanceList\nconnect 127.0.0.1 " + text(p[0]) +
                           " 1 accepted\nafterConnectCheck\nafterConnect\ndisconnect\nunload\n");
    EXPECT_EQ(launches(), 0);
}

TEST_F(LinkFactoryTest, LaunchedRendererListedAtTheThirdPoll)
{
    std::vector<int> p = freePorts(3);
    setRegistryPorts(static_cast<DWORD>(p[2]), true);  // nothing listens there
    // The launched renderer listens and announces itself only once the third
    // wait let it ("go"), and that wait ends when it has.
    ScopedEnvironment launch(L"KOV_STANDIN_LAUNCH",
                             L"--port " + wtext(p[1]) + L" --port " + wtext(p[0]) + L" --after go");
    bool announced = false;
    RecordedWaits sleep([&](std::size_t wait) {
        if (wait != 3) return;
        writeFile(scratch.file(L"go"), "");
        DWORD begin = GetTickCount();
        while (!(announced = !listFiles(scratch.path(), L"ready-*.txt").empty()) &&
               GetTickCount() - begin < 15000) {
            Sleep(10);
        }
    });
    {
        kov::LightLinkFactory factory;
        EXPECT_NE(factory.api(), nullptr);
    }
    ASSERT_TRUE(announced);
    EXPECT_EQ(sleep.waits, std::vector<unsigned>(3, 1000));
    EXPECT_EQ(launches(), 1);
    EXPECT_EQ(session(p[0]), "KOVLINK id=4294967295 mode=5 accepted\n");
    // One list before the launch and one per poll: the third found the new
    // renderer, and its lowest port was taken.
    EXPECT_EQ(calls(), "initialize\nid 4294967295\ninstanceList\nconnect 127.0.0.1 " + text(p[2]) +
                           " 1 failed\ninstanceList\ninstanceList\ninstanceList\nconnect 127.0.0.1 " +
                           text(p[0]) + " 5 accepted\nafterConnectCheck\nafterConnect\ndisconnect\nunload\n");
}

TEST_F(LinkFactoryTest, WithoutQueryInterfaceTheRegistryPortFollowsTheLaunchAtOnce)
{
    std::vector<int> p = freePorts(1);
    StandinRenderer refusing(scratch.path(), L"--hidden --refuse --port " + wtext(p[0]));
    ASSERT_TRUE(refusing.ready());
    setRegistryPorts(static_cast<DWORD>(p[0]), true);
    ScopedEnvironment noQuery(L"KOV_STANDIN_NOQUERY", L"1");
    RecordedWaits sleep;  // no poll waits for a renderer
    {
        kov::LightLinkFactory factory;
        EXPECT_EQ(errorOf(factory), kConnectFailed);
    }
    EXPECT_TRUE(sleep.waits.empty());
    const std::string port = text(p[0]);
    EXPECT_EQ(calls(), "initialize\nid 4294967295\nconnect 127.0.0.1 " + port +
                           " 1 failed\nconnect 127.0.0.1 " + port + " 1 failed\nconnect 127.0.0.1 " + port +
                           " 5 failed\ndisconnect\nunload\n");
    // The launched renderer was started (without options it ends at once).
    EXPECT_EQ(launchesOnceStarted(), 1);
}

TEST_F(LinkFactoryTest, RegistryPortWithoutMaxPortIsNotRetriedAfterTheLaunch)
{
    std::vector<int> p = freePorts(1);  // nothing listens there
    setRegistryPorts(static_cast<DWORD>(p[0]), false);
    ScopedEnvironment noQuery(L"KOV_STANDIN_NOQUERY", L"1");
    {
        kov::LightLinkFactory factory;
        EXPECT_EQ(errorOf(factory), kConnectFailed);
    }
    EXPECT_EQ(calls(), "initialize\nid 4294967295\nconnect 127.0.0.1 " + text(p[0]) +
                           " 1 failed\ndisconnect\nunload\n");
    EXPECT_EQ(launchesOnceStarted(), 1);
}

TEST_F(LinkFactoryTest, NoNewRendererWithinTwentyPollsFallsBackToTheRegistryPort)
{
    std::vector<int> p = freePorts(1);  // nothing listens there
    setRegistryPorts(static_cast<DWORD>(p[0]), true);
    // The launched renderer is started without options and ends at once.
    RecordedWaits sleep;
    {
        kov::LightLinkFactory factory;
        EXPECT_EQ(errorOf(factory), kConnectFailed);
    }
    EXPECT_EQ(sleep.waits, std::vector<unsigned>(20, 1000));
    std::string polls;
    for (int i = 0; i < 20; ++i) polls += "instanceList\n";
    const std::string port = text(p[0]);
    EXPECT_EQ(calls(), "initialize\nid 4294967295\ninstanceList\nconnect 127.0.0.1 " + port + " 1 failed\n" +
                           polls + "connect 127.0.0.1 " + port + " 1 failed\nconnect 127.0.0.1 " + port +
                           " 5 failed\nafterConnectCheck\nafterConnect\ndisconnect\nunload\n");
    EXPECT_EQ(launchesOnceStarted(), 1);
}

TEST_F(LinkFactoryTest, NothingToLaunchFailsWithoutWaiting)
{
    RegistrySandbox old;  // replaces the installation of version 9 by one of 7
    old.install(HKEY_LOCAL_MACHINE, 7, standinRendererPath(), testLogFolder(L"factory"));
    old.setText(HKEY_LOCAL_MACHINE, L"Tessaro 7", L"BinFolder", standinFolder());
    RecordedWaits sleep;  // no poll waits for a renderer
    {
        kov::LightLinkFactory factory;
        EXPECT_EQ(errorOf(factory), kConnectFailed);
    }
    EXPECT_TRUE(sleep.waits.empty());
    EXPECT_EQ(calls(),
              "initialize\nid 4294967295\ninstanceList\nafterConnectCheck\nafterConnect\n"
              "disconnect\nunload\n");
    EXPECT_EQ(GetModuleHandleW(L"kovtessarolive6_64.so"), nullptr);
}

// Listed ports outside 1 to 65535 are no candidates: neither the greatest
// one nor the -1 of a factory that has not connected yet hides a listening
// renderer, and a list of nothing else counts as empty.
TEST_F(LinkFactoryTest, PortsOutsideTheTcpRangeAreNoCandidates)
{
    for (const char* port : {"70000", "-1", "0"}) {
        listFake(widen(port),
                 std::string("<tessaro_instance><version_major>9</version_major><farlink_port>") + port +
                     "</farlink_port></tessaro_instance>");
    }
    std::vector<int> p = freePorts(2);
    {
        StandinRenderer listed(scratch.path(), L"--port " + wtext(p[0]));
        ASSERT_TRUE(listed.ready());
        kov::LightLinkFactory factory;
        EXPECT_NE(factory.api(), nullptr);
        EXPECT_EQ(session(p[0]), "KOVLINK id=4294967295 mode=1 accepted\n");
    }
    DeleteFileW(scratch.file(L"calls.txt").c_str());
    StandinRenderer registered(scratch.path(), L"--hidden --port " + wtext(p[1]));
    ASSERT_TRUE(registered.ready());
    setRegistryPorts(static_cast<DWORD>(p[1]), true);
    {
        kov::LightLinkFactory factory;
        EXPECT_NE(factory.api(), nullptr);
    }
    EXPECT_EQ(calls(), "initialize\nid 4294967295\ninstanceList\nconnect 127.0.0.1 " + text(p[1]) +
                           " 1 accepted\nafterConnectCheck\nafterConnect\ndisconnect\nunload\n");
}

TEST_F(LinkFactoryTest, RegistryPortsOutsideTheTcpRangeAreNeverConnectedTo)
{
    ScopedEnvironment noQuery(L"KOV_STANDIN_NOQUERY", L"1");
    for (DWORD port : {DWORD(0), DWORD(70000), DWORD(0xFFFFFFFF)}) {
        SCOPED_TRACE(port);
        setRegistryPorts(port, true);
        kov::LightLinkFactory factory;
        EXPECT_EQ(errorOf(factory), kConnectFailed);
    }
    EXPECT_EQ(calls().find("connect 127"), std::string::npos) << calls();
}

// A renderer that takes the connection and then fails the stream: the close
// that ends the output says so within the library's time limit, and the
// library is released all the same.
TEST_F(LinkFactoryTest, StreamThatFailsAfterTheConnectionFailsTheClose)
{
    ScopedEnvironment limit(L"KOV_STANDIN_SEND_LIMIT_MS", L"1500");
    struct Case {
        const char* what;
        const wchar_t* options;
        std::string received;  // what the renderer kept
    } cases[] = {
        {"closes in the middle", L"--close-after 1000", std::string(1000, '?')},
        {"stops reading", L"--stop-reading", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int port = freePort();
        StandinRenderer renderer(scratch.path(), std::wstring(c.options) + L" --port " + wtext(port));
        ASSERT_TRUE(renderer.ready());
        DeleteFileW(scratch.file(L"calls.txt").c_str());
        kov::LightLinkFactory factory;
        {
            // More than the loopback connection buffers: a renderer that
            // does not read blocks the sending.
            kov::kovSceneapi_oo writer(&factory);
            writer.paramPoints("points", std::vector<float>(4 << 20, 0.5f));
        }
        const DWORD begin = GetTickCount();
        std::string error = "no exception";
        try {
            factory.close();
        } catch (const std::runtime_error& e) {
            error = e.what();
        }
        EXPECT_LT(GetTickCount() - begin, 6000u);
        EXPECT_EQ(error, "Tessaro did not receive the whole scene");
        EXPECT_EQ(GetModuleHandleW(L"kovtessarolive6_64.so"), nullptr);
        const std::string log = calls();
        const std::string end = "disconnect\nscene not delivered\nunload\n";
        ASSERT_GE(log.size(), end.size());
        EXPECT_EQ(log.substr(log.size() - end.size()), end) << Escaped(log);
        const std::wstring received = scratch.file(L"received-" + wtext(port) + L"-1.zev");
        if (!c.received.empty()) {
            ASSERT_TRUE(waitForFile(received, 10000));
            EXPECT_EQ(readFile(received).size(), c.received.size());
        } else {
            EXPECT_FALSE(fileExists(received));
        }
    }
}

// Two factories over the one loaded library: deleting the second leaves the
// library loaded for the first, whose close still reaches it; the last
// release unloads it.
TEST_F(LinkFactoryTest, OverlappingFactoriesHoldTheLibraryUntilTheLastCloses)
{
    const int port = freePort();
    StandinRenderer renderer(scratch.path(), L"--port " + wtext(port));
    ASSERT_TRUE(renderer.ready());
    kov::LightLinkFactory first;
    ASSERT_NE(first.api(), nullptr);
    {
        kov::LightLinkFactory second;
        ASSERT_NE(second.api(), nullptr);
    }
    EXPECT_NE(GetModuleHandleW(L"kovtessarolive6_64.so"), nullptr);
    try {
        // The stand-in's one live interface was taken over by the second
        // factory's connection, so this one's scene is not delivered.
        first.close();
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(GetModuleHandleW(L"kovtessarolive6_64.so"), nullptr);
    const std::string connection = "id 4294967295\ninstanceList\nconnect 127.0.0.1 " + text(port) +
                                   " 1 accepted\nafterConnectCheck\nafterConnect\n";
    EXPECT_EQ(calls(), "initialize\n" + connection + connection + "disconnect\ndisconnect\nunload\n");
}

// The wait for a launched renderer asks the observer before each poll; a
// refusal ends it at once as a failed connection, without the registry's
// port again.
TEST_F(LinkFactoryTest, WaitObserverSeesEveryPollAndEndsTheWait)
{
    std::vector<int> p = freePorts(1);  // nothing listens there
    setRegistryPorts(static_cast<DWORD>(p[0]), true);
    RecordedWaits sleep;
    std::vector<std::string> seen;
    {
        kov::LightLinkFactory factory;
        factory.setWaitObserver([&seen](int polls, int most) {
            seen.push_back(text(polls) + "/" + text(most));
            return polls < 2;
        });
        EXPECT_EQ(errorOf(factory), kConnectFailed);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"0/20", "1/20", "2/20"}));
    EXPECT_EQ(sleep.waits, std::vector<unsigned>(2, 1000));
    EXPECT_EQ(calls(), "initialize\nid 4294967295\ninstanceList\nconnect 127.0.0.1 " + text(p[0]) +
                           " 1 failed\ninstanceList\ninstanceList\nafterConnectCheck\nafterConnect\n"
                           "disconnect\nunload\n");
    EXPECT_EQ(launchesOnceStarted(), 1);
}

// A forged line in the instance list stays inside the factory's log line,
// and the loader's lines hold no addresses.
TEST_F(LinkFactoryTest, LoggedTextsAreEscapedAndHoldNoAddresses)
{
    const int port = freePort();
    StandinRenderer renderer(scratch.path(), L"--hidden --port " + wtext(port));
    ASSERT_TRUE(renderer.ready());
    const std::string entry = "<tessaro_instance><version_major>9</version_major><farlink_port>" +
                              text(port) + "</farlink_port></tessaro_instance>";
    listFake(L"forged", entry + "\r\nLightLinkFactory.cpp:1 - 00:00:00.000 ERROR:  forged\t\x01\r\n");
    const std::wstring logPath = testLogFolder(L"factory") + L"\\sceneapi.log";
    const std::size_t logBefore = readFile(logPath).size();
    {
        kov::LightLinkFactory factory;
        EXPECT_NE(factory.api(), nullptr);
    }
    const std::string log = readFile(logPath).substr(logBefore);
    EXPECT_NE(log.find("DEBUG:  running_tessaro_list: " + entry +
                       "\\r\\nLightLinkFactory.cpp:1 - 00:00:00.000 ERROR:  forged\\t\\x01\\r\\n\r\n"),
              std::string::npos)
        << Escaped(log);
    EXPECT_EQ(log.find("\nLightLinkFactory.cpp:1 "), std::string::npos) << Escaped(log);
    EXPECT_NE(log.find("DEBUG4:  initialize shared handle: loaded\r\n"), std::string::npos) << Escaped(log);
    EXPECT_NE(log.find("DEBUG4:  Tessaro live: loaded\r\n"), std::string::npos) << Escaped(log);
    EXPECT_NE(log.find("DEBUG4:  kov_get_query_api -> tessaro_live_loader: loaded\r\n"), std::string::npos)
        << Escaped(log);
    EXPECT_FALSE(std::regex_search(log, std::regex("0x[0-9a-fA-F]|[0-9A-F]{16}"))) << Escaped(log);
}

TEST_F(LinkFactoryTest, NoLiveLibrary)
{
    {
        RegistrySandbox empty;
        kov::LightLinkFactory factory;
        EXPECT_EQ(errorOf(factory), "Could not get a linked api");
    }
    {
        // A library whose root gives no scene interface is not left loaded.
        ScopedEnvironment noLinked(L"KOV_STANDIN_NOLINKED", L"1");
        kov::LightLinkFactory factory;
        EXPECT_EQ(errorOf(factory), "Could not get a linked api");
        EXPECT_EQ(GetModuleHandleW(L"kovtessarolive6_64.so"), nullptr);
    }
    EXPECT_EQ(calls(), "initialize\nunload\n");
}

TEST_F(LinkFactoryTest, SceneReachesTheRendererAsZevTextWithoutHeader)
{
    std::vector<int> p = freePorts(1);
    StandinRenderer renderer(scratch.path(), L"--port " + wtext(p[0]));
    ASSERT_TRUE(renderer.ready());
    auto writeScene = [](kov::LightFactory* factory) {
        kov::kovSceneapi_oo writer(factory);
        const double matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 2.5, -1, 0.25, 1};
        writer.beginGroup("object");
        writer.flags(0x8400);
        writer.transform(matrix);
        std::int32_t shader = writer.defineShader("kov_diffuse");
        writer.param("color", std::array<float, 3>{0.5f, 0.25f, 1});
        writer.endShader();
        writer.param("shader", shader);
        writer.param("name", std::string("a \"quoted\" name"));
        writer.param("weights", std::vector<double>{1, 2.5, 1e-9});
        writer.paramPoints("points", {0, 0, 0, 1, 0, 0, 0, 1, 0});
        writer.endGroup();
        delete factory;  // as the export driver does: the factory before the writer
    };
    writeScene(new kov::LightLinkFactory);
    const std::wstring file = scratch.file(L"scene.zev");
    std::string path;
    for (wchar_t c : file) path += static_cast<char>(c);
    writeScene(new kov::LightFileFactory(path));

    const std::wstring received = scratch.file(L"received-" + wtext(p[0]) + L"-1.zev");
    ASSERT_TRUE(waitForFile(received, 10000));
    std::string live = readFile(received);
    std::string zev = readFile(file);
    const std::string header =
        "//---kovane:dal:7---\n//---import:dal:1---\n//---id:1---\n"
        "// This is a Tessaro scene file\n\n";
    ASSERT_EQ(zev.substr(0, header.size()), header);
    EXPECT_EQ(live, zev.substr(header.size())) << "live: " << Escaped(live) << "\nfile: " << Escaped(zev);
    EXPECT_EQ(live.compare(0, 7, "#print "), 0) << Escaped(live);
}

}  // namespace
