// A whole editing session on the 12-megapixel photo, for its peak memory: bench_editor starts this program and reads
// the peak when it ends. It links the product and nothing of the peers, whose libraries' pages would count too.

#include "bench/EditorSession.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 2 || std::strcmp(argv[1], "--session") != 0) {
        std::fprintf(stderr, "bench_session: started by bench_editor with --session\n");
        return 2;
    }
    if (qv::bench::EditorSession::cameraFile(qv::bench::EditorSession::Photo::TwelveMP).empty()) {
        std::fprintf(stderr, "bench_session: the camera photo is missing; bench_editor makes it\n");
        return 2;
    }
    return qv::bench::EditorSession::runWholeSession() ? 0 : 1;
}
