// The tweenery commands, run in-process: what they write, frame by frame,
// and how they refuse what they cannot do.
#include "tools/Commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

extern "C" {
#include <libavutil/log.h>
}

#include "CommandRunner.h"
#include "TestPictures.h"
#include "platform/ImageCodecs.h"
#include "media/Output.h"
#include "media/Png.h"
#include "tweenkit/Presets.h"
#include "tweenkit/TimeBase.h"

namespace tweenery {
namespace {

namespace fs = std::filesystem;

using TResult = test::TCommandResult;
// Each test runs the command in-process through this alias and checks the result's Status, Out and
// Err: 0 for success, 2 for a bad request, 1 for a file that cannot be read or written, as the
// cases below show.
constexpr auto Tweenery = test::RunCommand;

// Each test starts from a folder holding from.png and to.bmp, written from From and To, so
// expectations can be composed from the same pixels the command reads. FileCount counts these two
// files as part of the starting state.
class Commands : public test::TFolderTest {
 protected:
  void SetUp() override {
    // The base fixture runs first so the folder exists before the pictures are written into it.
    TFolderTest::SetUp();
    // The 40 x 12 size is what the frame counts below rely on: Push over 40 columns ends at frame
    // 41.
    From = test::CodedPicture(40, 12, test::kFromTag);
    To = test::CodedPicture(40, 12, test::kToTag);
    WritePictures(*From, *To);
  }
  // Decodes a PNG the command wrote into a fresh bitmap, so it can be compared pixel for pixel
  // with a frame composed here.
  std::unique_ptr<TBitmap> ReadPng(const std::string& Name) const {
    const auto bytes = ReadFileBytes(Path(Name));
    auto bitmap = std::make_unique<TBitmap>();
    DecodePNG(bytes.data(), bytes.size(), *bitmap);
    return bitmap;
  }
  // The common start of a render: both fixture pictures and -q. Tests append their own options
  // with With.
  std::vector<std::string> Pictures() const { return {"render", Path("from.png"), Path("to.bmp"), "-q"}; }
  // A is taken by value, so the caller's list stays as it was; calls nest to build longer runs, as
  // With(With(Pictures(), run), {...}).
  static std::vector<std::string> With(std::vector<std::string> A, const std::vector<std::string>& B) {
    A.insert(A.end(), B.begin(), B.end());
    return A;
  }
  // Counts every entry under the folder, files and subfolders alike, recursively. A failing
  // command must leave this count unchanged, so any folder it creates also counts against it.
  std::size_t FileCount() const {
    return static_cast<std::size_t>(std::distance(fs::recursive_directory_iterator(Folder), fs::recursive_directory_iterator()));
  }

  std::unique_ptr<TBitmap> From, To;
};

// Sizes must match first; then Width × Height pixels of 4 bytes each are compared, with Bits read
// as one block.
bool SamePixels(const TBitmap& A, const TBitmap& B) {
  return A.Width() == B.Width() && A.Height() == B.Height() &&
         std::memcmp(A.Bits(), B.Bits(), 4u * A.Width() * A.Height()) == 0;
}

// Fills a printf pattern with a frame number: "f/f%04d.png" with 3 gives "f/f0003.png". snprintf
// cuts off names longer than 255 characters.
std::string Frame(const std::string& Pattern, int Index) {
  char name[256];
  std::snprintf(name, sizeof name, Pattern.c_str(), Index);
  return name;
}

TEST_F(Commands, AWholePushToPngHasTheEffectsFramesExactly) {
  // A default run, Push, sampled every third frame; the files are numbered 0, 1, 2... in the order
  // they are written, not by the effect's frame numbers.
  const TResult r = Tweenery(With(Pictures(), {"--steps", "3", "--interval", "10", "-o", Path("f/f%04d.png")}));
  ASSERT_EQ(r.Status, 0) << r.Err;
  TTransitionSettings settings;
  TTransitionRenderer renderer(*From, *To, settings);
  // The frames a playback at step 3 visits: from 2 to 41 in steps of 3 gives (41 − 2) / 3 + 1 =
  // 14.
  const auto frames = PlaybackFrames(renderer.FrameCount(), 3);
  ASSERT_EQ(frames.size(), 14u);  // Push of 40 columns ends at frame 41: 2, 5, ... 41
  std::size_t written = 0;
  // Only .png files count, and the count must equal the frame list, so a surplus or a missing
  // frame both fail.
  for (const auto& entry : fs::directory_iterator(Folder / "f")) written += entry.path().extension() == ".png";
  EXPECT_EQ(written, frames.size());
  for (std::size_t i = 0; i < frames.size(); ++i)
    EXPECT_TRUE(SamePixels(*ReadPng(Frame("f/f%04d.png", static_cast<int>(i))), renderer.Compose(frames[i]))) << i;
}

// One second at 25 fps gives 25 files, 00 to 24. The first must be From and the last To, exactly.
TEST_F(Commands, ADurationRunGoesFromPictureToPictureAndEasingMovesTheMiddle) {
  ASSERT_EQ(Tweenery(With(Pictures(), {"--duration", "1", "--fps", "25", "-o", Path("l/%02d.png")})).Status, 0);
  ASSERT_TRUE(fs::exists(Path("l/24.png")));
  EXPECT_FALSE(fs::exists(Path("l/25.png")));
  EXPECT_TRUE(SamePixels(*ReadPng("l/00.png"), *From));
  EXPECT_TRUE(SamePixels(*ReadPng("l/24.png"), *To));
  // Frame 12 of 0..24 is progress 12 / 24 = 0.5, which the expectation below computes directly.
  ASSERT_EQ(Tweenery(With(Pictures(), {"--duration", "1", "--fps", "25", "--easing", "ease-in", "--frame", "12", "-o",
                                      Path("eased.png")})).Status, 0);
  TTransitionRenderer renderer(*From, *To, TTransitionSettings{});
  // Ease-in at half progress lands before the middle frame, so the eased still shows less of To
  // than the linear one would.
  const std::int32_t expected = renderer.FrameAtProgress(0.5, TEasing::Parse("ease-in"));
  EXPECT_LT(expected, renderer.FrameCount() / 2);
  EXPECT_TRUE(SamePixels(*ReadPng("eased.png"), renderer.Compose(expected)));
}

TEST_F(Commands, FrameAndAtEqualTheSameFrameOfTheFullRun) {
  for (const char* operation : {"Push", "Swarm", "RandomBars"}) {
    // The same base for all three runs, so the single frame, the --at still and the full run
    // differ only in what they output.
    const auto base = With(Pictures(), {"--operation", operation, "--seed", "4", "--duration", "1", "--fps", "9",
                                        "--easing", "ease-out", "--hold", "0.25"});
    const std::string pattern = std::string("full-") + operation + "/%d.png";
    ASSERT_EQ(Tweenery(With(base, {"-o", Path(pattern)})).Status, 0);
    // Two frames of hold come first; frame 2 + 4 is the transition's middle.
    ASSERT_EQ(Tweenery(With(base, {"--frame", "6", "-o", Path("frame.png"), "-y"})).Status, 0);
    // --at 0.5 is measured through the transition, not through the whole file, so it matches frame
    // 6 and not the middle of the file.
    ASSERT_EQ(Tweenery(With(base, {"--at", "0.5", "-o", Path("at.png"), "-y"})).Status, 0);
    const auto full = ReadPng(Frame(pattern, 6));
    EXPECT_TRUE(SamePixels(*ReadPng("frame.png"), *full)) << operation;
    EXPECT_TRUE(SamePixels(*ReadPng("at.png"), *full)) << operation;
    // The hold and the transition's first frame show the same picture, so the run has no jump
    // where the hold ends.
    EXPECT_TRUE(SamePixels(*ReadPng(Frame(pattern, 0)), *ReadPng(Frame(pattern, 2)))) << operation;
  }
}

TEST_F(Commands, OneFrameOfAPlaybackRunOfBillionsOfFramesCostsAboutOneFrame) {
  // Spiral with Delta 46340 ends after 2147395600 frames; a frame of it is
  // written without the run being listed or held to --max-frames.
  const auto run = With(Pictures(), {"--operation", "Spiral", "--delta", "46340", "--steps", "1"});
  // A single frame is asked for, so the command composes just frame 5 of the huge run.
  const TResult one = Tweenery(With(run, {"--frame", "5", "-o", Path("five.png")}));
  ASSERT_EQ(one.Status, 0) << one.Err;
  TTransitionSettings spiral;
  spiral.Operation = toSpiral;
  spiral.Delta = 46340;
  TTransitionRenderer renderer(*From, *To, spiral);
  EXPECT_TRUE(SamePixels(*ReadPng("five.png"), renderer.Compose(5)));
  // The last frame, 2147395600, equals 46340 squared and stays below the int32 maximum of
  // 2147483647, so the run's length still fits.
  ASSERT_EQ(Tweenery(With(run, {"--frame", "2147395600", "-o", Path("last.png")})).Status, 0);
  EXPECT_TRUE(SamePixels(*ReadPng("last.png"), renderer.Compose(2147395600)));
  // One frame past the end is a bad request (status 2), and the message states the valid range.
  const TResult past = Tweenery(With(run, {"--frame", "2147395601", "-o", Path("past.png")}));
  EXPECT_EQ(past.Status, 2);
  EXPECT_NE(past.Err.find("frames 0 to 2147395600"), std::string::npos) << past.Err;
  // The whole run is still refused.
  EXPECT_NE(Tweenery(With(run, {"-o", Path("all.y4m")})).Err.find("--max-frames"), std::string::npos);
}

TEST_F(Commands, AShowReadsItsPicturesAsItGoesAndFailsOnTheFirstItCannotRead) {
  // Only the 8-byte PNG signature and two zero bytes: the file passes as a PNG by its start but
  // cannot decode.
  WriteFileBytes(Path("cut.png"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0});
  // Three pictures make two transitions, From to To and To back to From.
  const std::vector<std::string> pictures = {"show", Path("from.png"), Path("to.bmp"), Path("from.png")};
  // At 10 fps a 0.2 s transition is 2 frames and a 0.1 s hold is 1 frame: 3 holds and 2
  // transitions make 7 frames, 00 to 06.
  const auto base = With(pictures, {"--duration", "0.2", "--fps", "10", "--hold", "0.1", "-q"});
  // A missing file is found before anything is read or written.
  const TResult missing = Tweenery(With(With(base, {Path("gone.png")}), {"-o", Path("a.y4m")}));
  // Missing input is a file problem, status 1, found before any output file exists.
  EXPECT_EQ(missing.Status, 1);
  EXPECT_NE(missing.Err.find("gone.png': no such file"), std::string::npos) << missing.Err;
  // A file that does not decode is found when the run reaches it; what was
  // written before goes.
  const TResult cut = Tweenery(With(With(base, {Path("cut.png")}), {"-o", Path("b.y4m")}));
  // The decode failure comes mid-run, after frames have gone to b.y4m; the count below shows the
  // partial stream was removed.
  EXPECT_EQ(cut.Status, 1);
  EXPECT_NE(cut.Err.find("cannot read '" + Path("cut.png") + "'"), std::string::npos) << cut.Err;
  EXPECT_EQ(FileCount(), 3u);  // from.png, to.bmp, cut.png
  // Read as it goes, a show is the same stream as ever: the built-in holds
  // and transitions, frame for frame.
  ASSERT_EQ(Tweenery(With(base, {"--operation", "Fade,Swarm", "--seed", "3", "-o", Path("c/%02d.png")})).Status, 0);
  // Each transition is rebuilt with its operation's preset Delta, falling back to 10 where the
  // preset names none.
  TTransitionSettings fade, swarm;
  fade.Operation = toFade;
  fade.Delta = OperationPreset(toFade).Delta.value_or(10);
  swarm.Operation = toSwarm;
  swarm.Delta = OperationPreset(toSwarm).Delta.value_or(10);
  // The second transition matches seed 4 although the command was given --seed 3.
  swarm.Seed = 4;
  // The third picture is from.png again, so the second transition runs from To to From.
  TTransitionRenderer first(*From, *To, fade), second(*To, *From, swarm);
  EXPECT_TRUE(SamePixels(*ReadPng("c/00.png"), *From));
  // Frame 02 is the Fade at full progress under ease-in-out, the last of its two frames.
  EXPECT_TRUE(SamePixels(*ReadPng("c/02.png"), first.Compose(first.FrameAtProgress(1, TEasing::Parse("ease-in-out")))));
  // Frame 03 is the hold of To, so the Swarm's first frame comes at 04.
  EXPECT_TRUE(SamePixels(*ReadPng("c/04.png"), second.Compose(0)));
  EXPECT_TRUE(SamePixels(*ReadPng("c/05.png"), *From));
  EXPECT_TRUE(SamePixels(*ReadPng("c/06.png"), *From));
  // Seven frames in all, as counted above; nothing follows the final hold.
  EXPECT_FALSE(fs::exists(Path("c/07.png")));
}

TEST_F(Commands, SeedsReproduceTheRandomOperationsAndDifferentSeedsDiffer) {
  for (const char* operation : {"RandomBars", "TwinRandomBars", "Swarm"}) {
    // Each still is written with -y because a.png, b.png and c.png are reused for every operation.
    auto still = [&](const char* seed, const std::string& name) {
      EXPECT_EQ(Tweenery(With(Pictures(), {"--operation", operation, "--seed", seed, "--at", "0.5", "-y", "-o", Path(name)})).Status, 0);
      return ReadPng(name);
    };
    const auto a = still("1", "a.png"), again = still("1", "b.png"), other = still("2", "c.png");
    EXPECT_TRUE(SamePixels(*a, *again)) << operation;
    // For these pictures at the midpoint, seeds 1 and 2 must give visibly different frames.
    EXPECT_FALSE(SamePixels(*a, *other)) << operation;
  }
}

TEST_F(Commands, AY4mStreamHasItsHeaderAndEveryFrame) {
  ASSERT_EQ(Tweenery(With(Pictures(), {"--size", "31x17", "--duration", "0.5", "--fps", "20", "-o", Path("out.y4m")})).Status, 0);
  std::ifstream in(Path("out.y4m"), std::ios::binary);
  std::string header;
  std::getline(in, header);
  // Width, height and frame rate come from the options; 4:2:0 chroma with full-range tag naming as
  // the format writes it.
  EXPECT_EQ(header, "YUV4MPEG2 W31 H17 F20:1 Ip A1:1 C420jpeg");
  // Each frame is "FRAME\n" (6 bytes), 31 × 17 luma bytes and two chroma planes of 16 × 9, since
  // odd sizes round up: (31 + 1) / 2 = 16 and (17 + 1) / 2 = 9.
  const std::size_t frame = 6 + 31 * 17 + 2 * 16 * 9;
  // 0.5 s at 20 fps is 10 frames after the header line and its newline.
  EXPECT_EQ(fs::file_size(Path("out.y4m")), header.size() + 1 + 10 * frame);
}

// The stream's samples against the conversion written out per pixel, on
// sizes odd both ways (the last column and row stand in for their missing
// neighbours), one narrower and one wider than the conversion's widest
// vectors: every frame of the run, from the PNG frames of the same run.
TEST_F(Commands, AY4mStreamHoldsTheFramesInLimitedRangeBT601) {
  for (const auto [W, H] : {std::pair{31, 17}, std::pair{77, 5}}) {
    const std::string size = std::to_string(W) + "x" + std::to_string(H);
    SCOPED_TRACE(size);
    // Both outputs use the same run, including the seed, so the PNG frames are the frames the
    // stream encodes.
    const std::vector<std::string> run = {"--size", size, "--operation", "Swarm", "--seed", "3", "--duration", "0.5", "--fps", "20"};
    const std::string y4m = Path("yuv" + size + ".y4m"), folder = Path("frames" + size);
    ASSERT_EQ(Tweenery(With(With(Pictures(), run), {"-o", y4m})).Status, 0);
    fs::create_directories(folder);
    ASSERT_EQ(Tweenery(With(With(Pictures(), run), {"-o", folder + "/f%04d.png"})).Status, 0);
    std::ifstream in(y4m, std::ios::binary);
    std::string line;
    std::getline(in, line);
    // Chroma planes round up, so an odd last column or row still gets its own chroma sample.
    const int cw = (W + 1) / 2, ch = (H + 1) / 2;
    // Shift 16 takes red, 8 green and 0 blue, as the weights below use them.
    auto channel = [](std::uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    for (int n = 0; n < 10; ++n) {
      SCOPED_TRACE("frame " + std::to_string(n));
      std::getline(in, line);
      ASSERT_EQ(line, "FRAME");
      std::vector<unsigned char> y(W * H), u(cw * ch), v(cw * ch);
      // The planes follow each FRAME line in the order Y, U, V.
      in.read(reinterpret_cast<char*>(y.data()), y.size());
      in.read(reinterpret_cast<char*>(u.data()), u.size());
      in.read(reinterpret_cast<char*>(v.data()), v.size());
      char name[32];
      std::snprintf(name, sizeof name, "/f%04d.png", n);
      const auto frame = ReadPng(folder + name);
      ASSERT_EQ(frame->Width(), W);
      // Coordinates past the edge are clamped, so at W = 31 the block at cx = 15 reads column 30
      // for both x = 30 and x = 31.
      const auto at = [&](int x, int yy) { return frame->ScanLine(std::min(yy, H - 1))[std::min(x, W - 1)]; };
      for (int py = 0; py < H; ++py)
        for (int px = 0; px < W; ++px) {
          const std::uint32_t p = at(px, py);
          // Limited-range luma in 8-bit fixed point: white gives (220 × 255 + 128) >> 8 = 219,
          // plus 16 is 235; black gives 0 + 16 = 16.
          ASSERT_EQ(y[py * W + px], ((66 * channel(p, 16) + 129 * channel(p, 8) + 25 * channel(p, 0) + 128) >> 8) + 16)
              << px << "," << py;
        }
      for (int cy = 0; cy < ch; ++cy)
        for (int cx = 0; cx < cw; ++cx) {
          int r = 0, g = 0, b = 0;
          // The four pixels of the 2 × 2 block are summed, not averaged.
          for (const auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) {
            const std::uint32_t p = at(2 * cx + dx, 2 * cy + dy);
            r += channel(p, 16), g += channel(p, 8), b += channel(p, 0);
          }
          // The sums hold four pixels, so the shift is 10 rather than 8, with 512 for rounding: a
          // grey of 128 everywhere gives r = g = b = 512, (0 + 512) >> 10 = 0, and 128.
          ASSERT_EQ(u[cy * cw + cx], ((-38 * r - 74 * g + 112 * b + 512) >> 10) + 128) << cx << "," << cy;
          ASSERT_EQ(v[cy * cw + cx], ((112 * r - 94 * g - 18 * b + 512) >> 10) + 128) << cx << "," << cy;
        }
    }
  }
}

TEST_F(Commands, AShowOfPicturesOfDifferentSizesHoldsAndJoinsThem) {
  // A 9 × 30 picture matches neither the others nor the output size, so the show must fit it to 24
  // × 16.
  WriteFileBytes(Path("tall.png"), EncodePNG(*test::RandomPicture(9, 30, 3), 1));
  const TResult r = Tweenery({"show", Path("from.png"), Path("tall.png"), Path("to.bmp"), "--size", "24x16", "--hold",
                              "0.5", "--duration", "0.4", "--fps", "10", "--operation", "Push,Fade", "-q", "-o",
                              Path("show.y4m")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // Three holds of 5 frames and two transitions of 4.
  const std::size_t header = std::string("YUV4MPEG2 W24 H16 F10:1 Ip A1:1 C420jpeg\n").size();
  // 15 + 8 = 23 frames of 6 + 384 + 2 × 96 = 582 bytes each, with chroma at 12 × 8.
  EXPECT_EQ(fs::file_size(Path("show.y4m")), header + 23 * (6 + 24 * 16 + 2 * 12 * 8));
  // A show needs at least two pictures, and each named operation must be known; both are bad
  // requests, status 2.
  EXPECT_EQ(Tweenery({"show", Path("from.png"), "-o", Path("one.y4m")}).Status, 2);
  EXPECT_EQ(Tweenery({"show", Path("from.png"), Path("to.bmp"), "--operation", "Push,Nope", "-o", Path("x.y4m")}).Status, 2);
}

TEST_F(Commands, ExistingOutputIsKeptWithoutYesAndStaleFramesGoWithIt) {
  const auto run = With(Pictures(), {"--duration", "0.2", "--fps", "10"});
  // The first run writes f000 onward into s, making the folder and its frames.
  ASSERT_EQ(Tweenery(With(run, {"-o", Path("s/f%03d.png")})).Status, 0);
  // A file matching the pattern but outside this run's frames stands in for a longer earlier run.
  WriteFileBytes(Path("s/f099.png"), {'o', 'l', 'd'});
  // Without -y existing frames are kept and the run refuses, status 1.
  const TResult refused = Tweenery(With(run, {"-o", Path("s/f%03d.png")}));
  EXPECT_EQ(refused.Status, 1);
  EXPECT_NE(refused.Err.find("use -y"), std::string::npos) << refused.Err;
  // With -y the run replaces its frames and removes f099 too, since it matches the output pattern.
  ASSERT_EQ(Tweenery(With(run, {"-y", "-o", Path("s/f%03d.png")})).Status, 0);
  EXPECT_FALSE(fs::exists(Path("s/f099.png")));
  EXPECT_TRUE(fs::exists(Path("s/f001.png")));
  ASSERT_EQ(Tweenery(With(run, {"-o", Path("one.png"), "--frame", "0"})).Status, 0);
  // A single-file output that exists is refused the same way without -y.
  EXPECT_EQ(Tweenery(With(run, {"-o", Path("one.png"), "--frame", "0"})).Status, 1);
  for (const auto& entry : fs::recursive_directory_iterator(Folder))
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

TEST_F(Commands, BadRequestsFailClearlyAndWriteNothing) {
  WriteFileBytes(Path("notes.txt"), {'h', 'i'});
  WriteFileBytes(Path("plain-file"), {'x'});
  const auto png = EncodePNG(*From, 1);
  // The first 50 bytes of a real PNG: recognised as PNG but truncated.
  WriteFileBytes(Path("cut.png"), {png.begin(), png.begin() + 50});
  // A folder named like a video file, so the output path exists but cannot be written as a file.
  fs::create_directories(Folder / "a-folder.mp4");
  struct TCase {
    std::vector<std::string> Arguments;
    int Status;
    std::string Message;
  };
  const std::string out = Path("out.mp4");
  // Option errors are status 2 and file errors status 1; each message is searched for, not matched
  // whole.
  const std::vector<TCase> cases = {
      {{"render", "--color", "banana", "-o", out}, 2, "unknown colour 'banana'"},
      {{"render", "--steps", "0", "-o", out}, 2, "--steps must be 1 or more"},
      {{"render", "--steps", "-5", "-o", out}, 2, "--steps must be 1 or more"},
      {{"render", "--size", "0x10", "-o", out}, 2, "--size '0x10'"},
      {{"render", "--size", "banana", "-o", out}, 2, "--size"},
      {{"render", "--operation", "Wobble", "-o", out}, 2, "unknown operation 'Wobble'"},
      {{"render", "--modifier", "sideways", "-o", out}, 2, "--modifier 'sideways'"},
      {{"render", "--easing", "bouncy", "-o", out}, 2, "unknown easing 'bouncy'"},
      {{"render", "--fps", "0", "-o", out}, 2, "--fps"},
      {{"render", "--delta", "0", "-o", out}, 2, "--delta"},
      {{"render", "--steps", "2", "--duration", "1", "-o", out}, 2, "not both"},
      {{"render", "--frame", "999", "-o", Path("one.png")}, 2, "--frame 999"},
      {{"render", "--at", "1.5", "-o", Path("one.png")}, 2, "--at"},
      {{"render", "--operation", "Swarm", "--reverse", "--delta", "2000000000", "--steps", "1", "-o", out}, 2, "--max-frames"},
      {{"render", "-o", Path("out.avi")}, 2, "unknown output format"},
      {{"render", "-o", Path("f%d%d.png")}, 2, "one %d"},
      {{"render", "--bogus", "-o", out}, 2, "--bogus"},
      {{"render"}, 2, "--output"},
      {{"render", Path("missing.png"), Path("to.bmp"), "-o", out}, 1, "missing.png': no such file"},
      {{"render", Folder.string(), Path("to.bmp"), "-o", out}, 1, "is a folder"},
      {{"render", Path("notes.txt"), Path("to.bmp"), "-o", out}, 1, "not a Windows bitmap, JPEG, PNG or WebP"},
      {{"render", Path("cut.png"), Path("to.bmp"), "-o", out}, 1, "truncated"},
      {{"render", "-o", Path("a-folder.mp4")}, 1, "it is a folder"},
      {{"render", "-o", Path("plain-file/sub/out.mp4")}, 1, "cannot make the folder"},
      {{"gallery", "-o", Path("plain-file")}, 1, "not a folder"},
  };
  // Taken after the setup files and the folder, so any file or folder a failing case creates shows
  // up.
  const std::size_t before = FileCount();
  for (const TCase& c : cases) {
    const TResult r = Tweenery(c.Arguments);
    EXPECT_EQ(r.Status, c.Status) << c.Arguments.back() << ": " << r.Err;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << "wanted '" << c.Message << "' in: " << r.Err;
    // Each failure reports on exactly one line.
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
    EXPECT_EQ(FileCount(), before) << c.Arguments.back();
  }
}

TEST_F(Commands, HelpListAndNamesAsPeopleWriteThem) {
  for (const char* command : {"render", "show", "list", "gallery"}) {
    const TResult r = Tweenery({command, "--help"});
    EXPECT_EQ(r.Status, 0);
    EXPECT_NE(r.Out.find("Examples:"), std::string::npos) << command;
  }
  const TResult list = Tweenery({"list", "--size", "64x32"});
  ASSERT_EQ(list.Status, 0) << list.Err;
  // At 64 x 32, Push lists 64 + 1 = 65 frames, and up or down 32 + 1 = 33.
  EXPECT_TRUE(std::regex_search(list.Out, std::regex("\nPush +Modifier Reverse +65 \\(up, down: 33\\)\n"))) << list.Out;
  EXPECT_TRUE(std::regex_search(list.Out, std::regex("\nRGB +Reverse RGBOrder +[0-9]+\n"))) << list.Out;
  // The listing's line count is fixed at 31, so listing one more or one fewer entry fails here.
  EXPECT_EQ(std::count(list.Out.begin(), list.Out.end(), '\n'), 3 + 28);
  // An operation is accepted with its prefix, in capitals or in lower case.
  for (const char* name : {"toPush", "PUSH", "push"})
    EXPECT_EQ(Tweenery(With(Pictures(), {"--operation", name, "--color", "#FF8000", "--frame", "0", "-y", "-o", Path("p.png")})).Status, 0);
  EXPECT_EQ(Tweenery(With(Pictures(), {"--color", "clBtnFace", "--frame", "0", "-y", "-o", Path("p.bmp")})).Status, 0);
  // --preset takes Blinds' own settings; the numbered .bmp files make every frame countable.
  EXPECT_EQ(Tweenery(With(Pictures(), {"--color", "White", "--preset", "--operation", "blinds", "-y", "-o", Path("b/%d.bmp")})).Status, 0);
  // Blinds' preset: Delta 15 and Steps 1.
  TTransitionSettings blinds;
  blinds.Operation = toBlinds;
  blinds.Delta = 15;
  TTransitionRenderer renderer(*From, *To, blinds);
  // With Steps 1 every frame is written, numbered 0 to FrameCount, so the file FrameCount exists
  // and the next does not.
  EXPECT_TRUE(fs::exists(Path("b/" + std::to_string(renderer.FrameCount()) + ".bmp")));
  EXPECT_FALSE(fs::exists(Path("b/" + std::to_string(renderer.FrameCount() + 1) + ".bmp")));
}

TEST_F(Commands, TheGalleryPageShowsEveryOperationAndEachImageExists) {
  const TResult r = Tweenery({"gallery", "-q", "-o", Path("gallery")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  std::ifstream page(Path("gallery/index.html"));
  const std::string html((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  std::size_t images = 0;
  // Captures each image's src, which is resolved against the gallery folder below.
  const std::regex image("<img src=\"([^\"]+)\"");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), image); it != std::sregex_iterator(); ++it, ++images)
    EXPECT_TRUE(fs::exists(Folder / "gallery" / (*it)[1].str())) << (*it)[1].str();
  // 17 × 8 + 11 × 2 = 136 + 22 = 158 images.
  EXPECT_EQ(images, 17u * 8 + 11u * 2);
  // The page shows the command line for every operation item.
  for (int item = 0; item < OperationItemCount; ++item)
    EXPECT_NE(html.find(std::string("--operation ") + OperationItemText(item)), std::string::npos);
}

TEST_F(Commands, ListingTheLargestFramesNeedsNoFramesComposed) {
  const TResult list = Tweenery({"list", "--size", "16384x16384", "--delta", "46340"});
  ASSERT_EQ(list.Status, 0) << list.Err;
  // At 16384 columns Push lists 16384 + 1 = 16385 frames, counted without composing any of them.
  EXPECT_TRUE(std::regex_search(list.Out, std::regex("\nPush +Modifier Reverse +16385\n"))) << list.Out;
  // 46340 squared is 2147395600, the same run the single-frame test reaches.
  EXPECT_TRUE(std::regex_search(list.Out, std::regex("\nSpiral +Delta Reverse +2147395600\n"))) << list.Out;
  EXPECT_TRUE(std::regex_search(list.Out, std::regex("\nStripedIris +[A-Za-z ]+ 0\n"))) << list.Out;
}

TEST_F(Commands, VideoSizesAFormatCannotHoldAreRefusedBeforeAnyWork) {
  for (const char* extension : {"mp4", "gif", "webm", "mkv"}) {
    const std::string file = Path(std::string("big.") + extension);
    const TResult r = Tweenery({"render", "--size", "16384x16384", "-o", file});
    EXPECT_EQ(r.Status, 2) << extension << ": " << r.Err;
    EXPECT_NE(r.Err.find("cannot write '" + file + "' at 16384 x 16384: "), std::string::npos) << r.Err;
    // At width 16384, 16384 + 128 = 16512; 16512 × 16256 = 268419072 stays below the bound while
    // 16257 rows would give 268435584, so at most 16256 − 128 = 16128 rows.
    EXPECT_NE(r.Err.find("(width + 128) x (height + 128) is below 268435455, at this width at most 16128 rows"),
              std::string::npos) << r.Err;
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  }
  // A size from the first picture is checked against the encoder's own
  // limit before the second picture is read.
  WriteFileBytes(Path("wide.png"), EncodePNG(*test::RandomPicture(16386, 2, 5), 1));
  // The missing second picture is reported (status 1) before the first picture's width is checked
  // against the encoder.
  const TResult wide = Tweenery({"render", Path("wide.png"), Path("missing.png"), "-o", Path("wide.mp4")});
  EXPECT_EQ(wide.Status, 1) << wide.Err;  // the missing file is named first
  // Both pictures exist now, so the 16386-pixel width reaches the encoder's limit and is a bad
  // request.
  const TResult h264 = Tweenery({"render", Path("wide.png"), Path("wide.png"), "-o", Path("wide.mp4")});
  EXPECT_EQ(h264.Status, 2) << h264.Err;
  EXPECT_NE(h264.Err.find("takes frames of at most"), std::string::npos) << h264.Err;
  EXPECT_NE(h264.Err.find(" pixels a side"), std::string::npos) << h264.Err;
  // Only from.png, to.bmp and wide.png remain: neither refused run wrote anything.
  EXPECT_EQ(FileCount(), 3u);
}

TEST_F(Commands, TheVideoLibrariesSpeakThroughTheToolsMessages) {
  std::ostringstream messages;
  // Library messages go to this stream while a sink is open, each prefixed with the tool's name.
  TOutputOptions options;
  options.Name = Path("spoken.mp4");
  options.Messages = &messages;
  {
    // A sink that is opened and closed with no frames written.
    auto sink = OpenSink(options, 48, 32, {10, 1}, {});
    av_log(nullptr, AV_LOG_WARNING, "a warning of %d words\n", 5);
    // Info-level output is dropped; warnings and errors pass through.
    av_log(nullptr, AV_LOG_INFO, "statistics nobody asked for\n");
    // Pieces of a message are joined until a newline ends the line.
    av_log(nullptr, AV_LOG_ERROR, "an error in ");
    av_log(nullptr, AV_LOG_ERROR, "two pieces\n");
    // A line left open is ended when the sink closes at the end of this scope.
    av_log(nullptr, AV_LOG_ERROR, "a piece left open");
  }
  // Once the sink is gone, messages no longer reach the stream.
  av_log(nullptr, AV_LOG_ERROR, "after the sink\n");
  EXPECT_EQ(messages.str(),
            "tweenery: ffmpeg: a warning of 5 words\n"
            "tweenery: ffmpeg: an error in two pieces\n"
            "tweenery: ffmpeg: a piece left open\n");
  // A sink closed without frames leaves no file behind.
  EXPECT_FALSE(fs::exists(Path("spoken.mp4")));
  // An ordinary run has nothing to say beyond its summary.
  const TResult r = Tweenery({"render", Path("from.png"), Path("to.bmp"), "--duration", "0.3", "-o", Path("quiet.mp4")});
  ASSERT_EQ(r.Status, 0) << r.Err;
  // One line on stderr, the run's summary, and no library chatter.
  EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
}

// ---------------------------------------------------------------- video, read back by ffprobe

bool HaveFfprobe() { return std::system("ffprobe -version >/dev/null 2>&1") == 0; }

// Asks ffprobe to decode the first video stream and count its frames, printing key=value lines; if
// the pipe cannot open, the text is empty and the checks fail.
std::string Probe(const std::string& File) {
  const std::string command = "ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                              "stream=width,height,nb_read_frames:format=duration -of default=nw=1 '" + File + "'";
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}

TEST_F(Commands, FfprobeReadsEveryVideoFormatWithItsSizeFramesAndDuration) {
  if (!HaveFfprobe()) GTEST_SKIP() << "ffprobe is not installed";
  for (const char* extension : {"mp4", "mkv", "mov", "webm", "gif", "apng"}) {
    const std::string file = Path(std::string("out.") + extension);
    // One second at 10 fps: 10 frames at 48 × 32 in each format.
    const TResult r = Tweenery(With(Pictures(), {"--size", "48x32", "--duration", "1", "--fps", "10", "-o", file}));
    ASSERT_EQ(r.Status, 0) << extension << ": " << r.Err;
    const std::string probe = Probe(file);
    EXPECT_NE(probe.find("width=48\nheight=32\n"), std::string::npos) << extension << ":\n" << probe;
    EXPECT_NE(probe.find("nb_read_frames=10\n"), std::string::npos) << extension << ":\n" << probe;
    // The match points into probe, which lives until the end of the pass.
    const std::smatch duration = [&] {
      std::smatch m;
      std::regex_search(probe, m, std::regex("duration=([0-9.]+)"));
      return m;
    }();
    if (extension == std::string("apng")) continue;  // its container states no duration
    ASSERT_FALSE(duration.empty()) << extension << ":\n" << probe;
    // The stated duration must be within 0.05 s of one second.
    EXPECT_NEAR(std::stod(duration[1]), 1.0, 0.05) << extension;
  }
}

}  // namespace
}  // namespace tweenery
