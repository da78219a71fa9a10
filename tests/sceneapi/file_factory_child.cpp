// Started by test_file_factory with its standard output and standard error
// prepared by the test, so that opening the output "-" redirects this
// process and not the test runner. The first argument names the case; what
// the case observes goes to standard error. Texts carry no line feeds where
// the runtime's text mode could change them.
#include "LightFactory.h"
#include "kovSceneapi_oo.h"

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

bool standardOutputOpen()
{
#ifdef _WIN32
    const std::intptr_t handle = _get_osfhandle(1);
    return handle != -1 && handle != -2;
#else
    return fcntl(1, F_GETFD) != -1;
#endif
}

}  // namespace

int main(int argc, char** argv)
{
#ifndef _WIN32
    // Writing into a pipe nobody reads must fail, not end the process.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const std::string mode = argc > 1 ? argv[1] : "";

    if (mode == "scene") {              // standard output is a file
        std::fputs("before|", stdout);  // still buffered when "-" is opened
        auto* factory = new kov::LightFileFactory("-");
        auto* writer = new kov::kovSceneapi_oo(factory);
        writer->newId();
        std::fputs("after|", stdout);
        std::fflush(stdout);
        delete factory;
        delete writer;
        std::fputs("end|", stdout);
        return 0;
    }

    if (mode == "close") {  // standard output is a pipe that nobody reads
        kov::LightFileFactory factory("-");
        kov::kovSceneapi_oo writer(&factory);
        try {
            factory.close();
            std::fputs("closed\n", stderr);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "caught: %s\n", e.what());
        }
        return 0;  // the destructor has nothing left to close or report
    }

    if (mode == "destroy") {  // standard output is a pipe that nobody reads
        {
            kov::LightFileFactory factory("-");
            kov::kovSceneapi_oo writer(&factory);
        }
        std::fputs("went on\n", stderr);
        return 0;
    }

    if (mode == "no-stdout") {  // standard output is closed
        if (standardOutputOpen()) {
            std::fputs("standard output is open\n", stderr);
            return 2;
        }
        try {
            kov::LightFileFactory factory("-");
            std::fputs("opened\n", stderr);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "caught: %s\n", e.what());
        }
        std::fputs(standardOutputOpen() ? "redirected\n" : "not redirected\n", stderr);
        return 0;
    }

    std::fprintf(stderr, "unknown case \"%s\"\n", mode.c_str());
    return 3;
}
