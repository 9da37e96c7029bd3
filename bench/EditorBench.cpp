// The editor end to end on a 12-megapixel camera photo, through the real code paths: the Photos app's browser, the
// edit button, the editor and its tools, driven by taps on the simulated phone, and the save into the photo library.
// Each is paired with OpenCV doing the same pixel work in the same run. Figures add the frame at 48 megapixels, how
// open, save and one filter grow from 1 to 48 megapixels, and the peak memory of a whole session in a child process.

#include "bench/EditorSession.h"
#include "bench/OpenCVPeers.h"
#include "bench/OursThreads.h"
#include "bench/SummaryReporter.h"
#include "bench/SyntheticPhoto.h"
#include "editor/framework/QVImageEditorViewController.h"
#include "editor/framework/QVToolbarMenuItem.h"
#include "editor/framework/UIImage+Utility.h"
#include "editor/tools/draw/QVDrawTool.h"
#include "editor/tools/rotate/QVRotateTool.h"
#include "editor/tools/text/QVTextTool.h"
#include "editor/tools/tonecurve/QVControlPoint.h"
#include "editor/tools/tonecurve/QVToneCurveTool.h"
#include "editor/tools/tonecurve/QVToneCurveView.h"
#include "platform/device/DeviceDriver.h"
#include "platform/foundation/WorkerPool.h"
#include "platform/graphics/UIImage.h"
#include "platform/imaging/FilterCatalog.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UISlider.h"

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <turbojpeg.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using qv::bench::EditorSession;
using Photo = EditorSession::Photo;
namespace peer = qv::bench::peer;

constexpr double kRotateDegrees = EditorSession::kRotateDegrees;
constexpr const char* kText = EditorSession::kText;

EditorSession& session() { return EditorSession::shared(); }

// The camera's file: OpenCV's encoder keeps libjpeg's 4:2:0 chroma, as cameras store it.
std::vector<uint8_t> makeCameraPhoto(int width, int height)
{
    auto bgraBytes = qv::bench::syntheticPhoto(width, height, qv::bench::ChannelOrder::BGRA);
    const cv::Mat bgra(height, width, CV_8UC4, bgraBytes.data());
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    std::vector<uint8_t> bytes;
    cv::imencode(".jpg", bgr, bytes, { cv::IMWRITE_JPEG_QUALITY, 92 });
    return bytes;
}

// MARK: ours

void oursOpen(benchmark::State& state, Photo photo)
{
    auto& s = session();
    s.showInBrowser(photo);
    for (auto _ : state)
        s.openEditor();
    s.screenshot(std::string("bench-open-") + EditorSession::label(photo));
    s.closeEditor();
}

void oursFrame(benchmark::State& state, Photo photo)
{
    auto& s = session();
    s.ensureFreshEditor(photo);
    s.renderFrame();
    for (auto _ : state)
        s.renderFrame();
}

void oursFilter(benchmark::State& state, Photo photo)
{
    auto& s = session();
    s.ensureFreshEditor(photo);
    if (!s.openTool("Filter")) {
        state.SkipWithError("the filter tool did not open");
        return;
    }
    auto before = s.editor()->imageView()->image();
    for (auto _ : state)
        s.tapAndSettle("Instant");
    if (s.editor()->imageView()->image() == before)
        state.SkipWithError("the filter did not land");
}

// OK after a filter: the result adopted and the first frame that shows it once the tool has gone.
void oursFilterOK(benchmark::State& state)
{
    auto& s = session();
    s.ensureFreshEditor(Photo::TwelveMP);
    if (!s.openTool("Filter") || !s.tapAndSettle("Instant")) {
        state.SkipWithError("the filter tool did not open");
        return;
    }
    auto before = s.editor()->workingImage();
    for (auto _ : state) {
        s.tapAndSettle("OK");
        s.settle(0.5);
        s.renderFrame();
    }
    if (s.editor()->workingImage() == before)
        state.SkipWithError("OK did not adopt the filter");
}

void oursDone(benchmark::State& state, Photo photo)
{
    auto& s = session();
    s.ensureFreshEditor(photo);
    const int64_t before = s.newestAssetId();
    for (auto _ : state)
        s.tapAndSettle("Done");
    if (s.newestAssetId() == before)
        state.SkipWithError("nothing was saved");
    s.dismissShareSheet();
}

void oursToolOK(benchmark::State& state, const std::string& tool)
{
    auto& s = session();
    s.ensureFreshEditor(Photo::TwelveMP);
    if (!s.openAndChange(tool)) {
        state.SkipWithError("the tool did not take the change");
        return;
    }
    auto before = s.editor()->workingImage();
    for (auto _ : state)
        s.tapAndSettle("OK");
    s.settle();
    s.screenshot("bench-" + tool + "-ok");
    auto after = s.editor()->workingImage();
    if (s.editor()->currentTool() || after == before)
        state.SkipWithError("OK did not adopt the tool's result");
}

// MARK: the peer

const cv::Mat& decoded(Photo photo)
{
    static std::map<Photo, cv::Mat> photos;
    auto& mat = photos[photo];
    if (mat.empty())
        mat = cv::imread(EditorSession::cameraFile(photo), cv::IMREAD_COLOR);
    return mat;
}

// The photo's size on the editor's screen, as ours shows it.
cv::Size onScreen(Photo photo)
{
    static std::map<Photo, cv::Size> sizes;
    auto& size = sizes[photo];
    if (size.area() == 0) {
        session().ensureFreshEditor(photo);
        const CGSize pixels = session().photoOnScreenPixels();
        size = cv::Size(int(pixels.width), int(pixels.height));
    }
    return size;
}

// The phone's screen with the photo put into it, as a display frame holds it.
void showOnScreen(const cv::Mat& photo, cv::Size size, cv::Mat& screen)
{
    cv::Mat small;
    peer::shrinkForScreen(photo, size, small);
    if (screen.empty())
        screen = cv::Mat(1136, 640, CV_8UC3, cv::Scalar(0, 0, 0));
    small.copyTo(screen(cv::Rect((screen.cols - small.cols) / 2, 128, small.cols, small.rows)));
}

void peerOpen(benchmark::State& state, Photo photo)
{
    const std::string file = EditorSession::cameraFile(photo);
    const cv::Size size = onScreen(photo);
    cv::Mat screen;
    for (auto _ : state) {
        cv::Mat read = cv::imread(file, cv::IMREAD_COLOR);
        showOnScreen(read, size, screen);
        benchmark::DoNotOptimize(screen.data);
    }
}

void peerFrame(benchmark::State& state, Photo photo)
{
    const cv::Mat& source = decoded(photo);
    const cv::Size size = onScreen(photo);
    cv::Mat screen;
    for (auto _ : state) {
        showOnScreen(source, size, screen);
        benchmark::DoNotOptimize(screen.data);
    }
}

void peerFilter(benchmark::State& state, Photo photo)
{
    const cv::Mat& source = decoded(photo);
    cv::Mat out;
    for (auto _ : state) {
        peer::instantLook(source, out);
        benchmark::DoNotOptimize(out.data);
    }
}

void peerFilterOK(benchmark::State& state)
{
    cv::Mat filtered, screen;
    peer::instantLook(decoded(Photo::TwelveMP), filtered);
    const cv::Size size = onScreen(Photo::TwelveMP);
    for (auto _ : state) {
        showOnScreen(filtered, size, screen);
        benchmark::DoNotOptimize(screen.data);
    }
}

// OpenCV's encoder (4.6) cannot be told the chroma sampling, so the save's peer is libjpeg-turbo's own TurboJPEG
// interface, which an expert would pick for that: quality 95 with full-resolution chroma, as our save encodes.
void peerDone(benchmark::State& state, Photo photo)
{
    const cv::Mat& source = decoded(photo);
    const std::string file = (std::filesystem::temp_directory_path() / "qv-bench-peer-save.jpg").string();
    std::unique_ptr<void, int (*)(tjhandle)> encoder(tjInitCompress(), tjDestroy);
    for (auto _ : state) {
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        bool ok = tjCompress2(encoder.get(), source.data, source.cols, int(source.step), source.rows, TJPF_BGR, &jpeg,
                      &size, TJSAMP_444, 95, 0)
            == 0;
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ok = ok && fd >= 0 && ::write(fd, jpeg, size) == ssize_t(size) && ::fsync(fd) == 0;
        if (fd >= 0)
            ::close(fd);
        tjFree(jpeg);
        if (!ok)
            state.SkipWithError("the peer could not save");
    }
    std::filesystem::remove(file);
}

void peerBlur(benchmark::State& state)
{
    const cv::Mat& source = decoded(Photo::TwelveMP);
    // The blur tool's default strength, 0.2: our kernel's size and sigma.
    const auto kernel = qv::gaussBlurKernel(0.2, CGSizeMake(source.cols, source.rows));
    const int n = int(kernel.weights.size());
    const double sigma = double(n / 2) / 3;
    cv::Mat out;
    for (auto _ : state) {
        cv::GaussianBlur(source, out, cv::Size(n, n), sigma, sigma, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
}

void peerRotate(benchmark::State& state)
{
    // Transparent corners, as ours leaves them: the peer turns a four-channel copy.
    cv::Mat source;
    cv::cvtColor(decoded(Photo::TwelveMP), source, cv::COLOR_BGR2BGRA);
    // The turned photo's bounding box on the pixel grid, as the engine's output extent takes it.
    const double radians = kRotateDegrees * M_PI / 180, c = std::cos(radians), s = std::sin(radians);
    const double w = source.cols, h = source.rows;
    const double xs[] = { 0, w * c, -h * s, w * c - h * s }, ys[] = { 0, w * s, h * c, w * s + h * c };
    const auto [minX, maxX] = std::minmax_element(std::begin(xs), std::end(xs));
    const auto [minY, maxY] = std::minmax_element(std::begin(ys), std::end(ys));
    const cv::Size bounds(int(std::ceil(*maxX) - std::floor(*minX)), int(std::ceil(*maxY) - std::floor(*minY)));
    cv::Mat turn = cv::getRotationMatrix2D(cv::Point2f(source.cols / 2.0f, source.rows / 2.0f), kRotateDegrees, 1);
    turn.at<double>(0, 2) += (bounds.width - source.cols) / 2.0;
    turn.at<double>(1, 2) += (bounds.height - source.rows) / 2.0;
    cv::Mat out;
    for (auto _ : state) {
        cv::warpAffine(source, out, turn, bounds, cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(0));
        benchmark::DoNotOptimize(out.data);
    }
}

void peerToneCurve(benchmark::State& state)
{
    const cv::Mat& source = decoded(Photo::TwelveMP);
    // The curve ours makes from its five points, the middle one raised a quarter, on the encoded tones.
    const auto curve = qv::toneCurveTable({ CGPointMake(0, 0), CGPointMake(0.25, 0.25), CGPointMake(0.5, 0.75),
                                              CGPointMake(0.75, 0.75), CGPointMake(1, 1) },
        256);
    cv::Mat lut(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i)
        lut.at<uint8_t>(i) = uint8_t(std::lround(std::clamp(double(curve[size_t(i)]), 0.0, 1.0) * 255));
    cv::Mat out;
    for (auto _ : state) {
        cv::LUT(source, lut, out);
        benchmark::DoNotOptimize(out.data);
    }
}

void peerText(benchmark::State& state)
{
    const cv::Mat& source = decoded(Photo::TwelveMP);
    cv::Mat out;
    for (auto _ : state) {
        out = source.clone();
        cv::putText(out, kText, cv::Point(source.cols / 10, source.rows / 4), cv::FONT_HERSHEY_SIMPLEX, 20,
            cv::Scalar(0, 0, 0), 40, cv::LINE_AA);
        benchmark::DoNotOptimize(out.data);
    }
}

void peerDraw(benchmark::State& state)
{
    const cv::Mat& source = decoded(Photo::TwelveMP);
    // The stroke as the draw tool keeps it: a premultiplied overlay at the size of the photo on the screen.
    const cv::Size size = onScreen(Photo::TwelveMP);
    cv::Mat overlay(size, CV_8UC4, cv::Scalar::all(0));
    cv::line(overlay, cv::Point(size.width / 10, size.height * 3 / 10),
        cv::Point(size.width * 9 / 10, size.height * 7 / 10), cv::Scalar(0, 0, 0, 255), 13, cv::LINE_AA);
    cv::Mat out;
    for (auto _ : state) {
        cv::Mat big, colour, alpha, alpha3, kept;
        cv::resize(overlay, big, source.size(), 0, 0, cv::INTER_LINEAR);
        cv::cvtColor(big, colour, cv::COLOR_BGRA2BGR);
        cv::extractChannel(big, alpha, 3);
        cv::cvtColor(alpha, alpha3, cv::COLOR_GRAY2BGR);
        cv::multiply(source, cv::Scalar::all(255) - alpha3, kept, 1.0 / 255);
        cv::add(kept, colour, out);
        benchmark::DoNotOptimize(out.data);
    }
}

// MARK: a whole session's memory

// Starts `program` (a file beside this one) with `flag` and waits for it: the child's peak resident memory in MB, or
// nothing when it failed. The child's peak counts the memory of the process it was started from as well (the exec
// keeps the larger of the two), so sessions start before this process has grown.
std::optional<double> childPeakMegabytes(const char* program, const char* flag)
{
    std::error_code error;
    const std::string path = (std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / program).string();
    std::string name = program, argument = flag;
    char* argv[] = { name.data(), argument.data(), nullptr };
    pid_t child = 0;
    if (error || posix_spawn(&child, path.c_str(), nullptr, nullptr, argv, environ) != 0)
        return std::nullopt;
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    // glibc declares the field inside an anonymous union.
    return double(usage.ru_maxrss) / 1024; // NOLINT(cppcoreguidelines-pro-type-union-access)
}

std::optional<double> g_sessionPeak;

void measureSessionPeak()
{
    // The photo is made in a child of its own, so that neither this process nor the session's child grows by it.
    // The session runs in a program of its own that links none of the peers' libraries: their pages would count.
    if (childPeakMegabytes("bench_editor", "--camera-photo"))
        g_sessionPeak = childPeakMegabytes("bench_session", "--session");
}

void sessionPeakMemory(benchmark::State& state)
{
    for (auto _ : state)
        if (!g_sessionPeak)
            state.SkipWithError("the session failed");
    if (g_sessionPeak)
        state.counters["peak_mb"] = *g_sessionPeak;
}

// MARK: registration

benchmark::internal::Benchmark* add(const std::string& name, std::function<void(benchmark::State&)> body)
{
    return benchmark::RegisterBenchmark(name.c_str(), std::move(body))
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(1);
}

struct Line {
    std::string name;
    int oursThreads;
};

} // namespace

int main(int argc, char** argv)
{
    EditorSession::setCameraPhotoMaker(makeCameraPhoto);
    if (argc == 2 && std::strcmp(argv[1], "--camera-photo") == 0)
        return EditorSession::cameraFile(Photo::TwelveMP).empty() ? 1 : 0;
    qv::bench::initializeBenchmarks(argc, argv, 5);
    // Before anything else runs: the session's peak must not include this process's own.
    if (!qv::bench::isListingOnly() && qv::bench::isSelected("session_peak_rss/ours"))
        measureSessionPeak();
    const Photo twelve = Photo::TwelveMP;
    add("e2e_open/ours", [=](auto& s) { oursOpen(s, twelve); });
    add("e2e_open/opencv", [=](auto& s) { peerOpen(s, twelve); });
    add("e2e_frame/ours", [=](auto& s) { oursFrame(s, twelve); });
    add("e2e_frame/opencv", [=](auto& s) { peerFrame(s, twelve); });
    add("e2e_filter/ours", [=](auto& s) { oursFilter(s, twelve); });
    add("e2e_filter/opencv", [=](auto& s) { peerFilter(s, twelve); });
    add("e2e_ok/ours", oursFilterOK);
    add("e2e_ok/opencv", peerFilterOK);
    add("e2e_done/ours", [=](auto& s) { oursDone(s, twelve); });
    add("e2e_done/turbojpeg", [=](auto& s) { peerDone(s, twelve); });
    add("e2e_blur/ours", [](auto& s) { oursToolOK(s, "Blur & Focus"); });
    add("e2e_blur/opencv", peerBlur);
    add("e2e_rotate/ours", [](auto& s) { oursToolOK(s, "Rotate"); });
    add("e2e_rotate/opencv", peerRotate);
    add("e2e_tonecurve/ours", [](auto& s) { oursToolOK(s, "ToneCurve"); });
    add("e2e_tonecurve/opencv", peerToneCurve);
    add("e2e_text/ours", [](auto& s) { oursToolOK(s, "Text"); });
    add("e2e_text/opencv", peerText);
    add("e2e_draw/ours", [](auto& s) { oursToolOK(s, "Draw"); });
    add("e2e_draw/opencv", peerDraw);

    // Figures: ours alone, fewer repetitions (the 48-megapixel ones take seconds each).
    add("frame_48mp/ours", [](auto& s) { oursFrame(s, Photo::FortyEightMP); })->Repetitions(3);
    for (Photo photo : { Photo::OneMP, Photo::FortyEightMP }) {
        const std::string size = EditorSession::label(photo);
        add("scale_open_" + size + "/ours", [=](auto& s) { oursOpen(s, photo); })->Repetitions(3);
        add("scale_save_" + size + "/ours", [=](auto& s) { oursDone(s, photo); })->Repetitions(3);
        add("scale_filter_" + size + "/ours", [=](auto& s) { oursFilter(s, photo); })->Repetitions(3);
    }
    add("session_peak_rss/ours", sessionPeakMemory)->Repetitions(1);

    qv::bench::SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\n");
    const int pool = qv::bench::oursThreads();
    const int peerThreads = peer::threads();
    for (const Line& line : std::vector<Line> { { "e2e_open", pool }, { "e2e_frame", 1 }, { "e2e_filter", pool },
             { "e2e_ok", pool }, { "e2e_blur", pool }, { "e2e_rotate", pool }, { "e2e_tonecurve", pool },
             { "e2e_text", pool }, { "e2e_draw", pool } })
        reporter.printCompare(line.name, "opencv", line.oursThreads, peerThreads);
    // TurboJPEG encodes on the calling thread.
    reporter.printCompare("e2e_done", "turbojpeg", pool, 1);

    if (const double ms = reporter.median("frame_48mp/ours"); ms > 0)
        reporter.printFigure("frame_48mp", ms, "ms");
    for (const char* op : { "open", "save", "filter" }) {
        const std::string twelveName = std::string("e2e_") + (std::string(op) == "save" ? "done" : op) + "/ours";
        for (const char* size : { "1mp", "12mp", "48mp" }) {
            const double ms = std::string(size) == "12mp"
                ? reporter.median(twelveName)
                : reporter.median(std::string("scale_") + op + "_" + size + "/ours");
            if (ms > 0)
                reporter.printFigure(std::string("scale_") + op + "_" + size, ms, "ms");
        }
    }
    if (auto peak = reporter.counter("session_peak_rss/ours", "peak_mb")) {
        const double decodedMB = 4032.0 * 3024 * 4 / (1024 * 1024);
        reporter.printFigure("session_peak_rss_12mp", *peak, "MB", 1);
        reporter.printFigure("session_peak_rss_per_decoded_image_12mp", *peak / decodedMB, "x", 2);
        reporter.printFigure("session_peak_rss_goal_12mp", 3 * decodedMB + 40, "MB", 1);
    }
    qv::bench::EditorSession::shutdown();
    return 0;
}
