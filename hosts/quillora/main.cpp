#include "platform/device/PlatformClasses.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    qvRegisterPlatformClasses();
    std::string command = argc > 1 ? argv[1] : "";
    std::fprintf(stderr, "quillora: unknown command '%s'\n", command.c_str());
    return 2;
}
