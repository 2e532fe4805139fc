/*
 * Turns an output name into a frame sink and writes composed frames to it: one PNG or Windows
 * bitmap picture, numbered frames from a %d or %0Nd pattern, a YUV4MPEG2 4:2:0 stream to a file or
 * standard output, or a video through OpenVideoSink. OutputKindOf classifies the name,
 * CheckOutputIsFree refuses to replace existing files unless Overwrite is set, and OpenSink builds
 * the sink. Callers Write each frame and then Finish. Pictures and streams go to a TTempFile
 * committed only in Finish; numbered frames go to a temporary folder that Finish publishes.
 */
#include "media/Output.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <regex>
#include <system_error>
#include <thread>

#include "platform/ImageCodecs.h"
#include "media/Png.h"
#include "media/Errors.h"

namespace tweenery {

namespace fs = std::filesystem;

namespace {

// Returns the extension without its dot, lower-cased: "out/F%04d.PNG" gives "png", and a name with
// no extension gives an empty string.
std::string LowerExtension(const std::string& Name) {
  std::string extension = fs::path(Name).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  return extension;
}

// A frame pattern: the text before and after one %d or %0Nd in the file's
// own name ("%%" stands for "%").
struct TFramePattern {
  // Folder is the parent path as written, empty when the name has none; Before and After are
  // already unescaped, so they compare directly with real file names.
  std::string Folder, Before, After;
  // The N of %0Nd, or 0 for a plain %d; it also applies to "%4d", whose digits are padded with
  // zeros too.
  int Width = 0;

  std::string NameOf(std::size_t Index) const {
    std::string number = std::to_string(Index);
    // Numbers are padded but never cut: at Width 3, index 7 gives "007" and index 1234 gives
    // "1234".
    if (number.size() < static_cast<std::size_t>(Width)) number.insert(0, Width - number.size(), '0');
    return (Folder.empty() ? "" : Folder + "/") + Before + number + After;
  }
  // Whether a run of this pattern could have written FileName: its number
  // written as NameOf writes it (padded to Width, no other leading zero).
  bool Matches(const std::string& FileName) const {
    // Using <= requires at least one character between Before and After for the digits.
    if (FileName.size() <= Before.size() + After.size()) return false;
    if (FileName.compare(0, Before.size(), Before) != 0) return false;
    if (FileName.compare(FileName.size() - After.size(), After.size(), After) != 0) return false;
    const std::string digits = FileName.substr(Before.size(), FileName.size() - Before.size() - After.size());
    // Anything other than one to eighteen decimal digits in the middle never matches.
    if (digits.size() > 18 || !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); }))
      return false;
    const std::size_t padded = std::max<std::size_t>(static_cast<std::size_t>(Width), 1);
    // At Width 4, "0012" and "12345" match, while "012" and "00123" do not; at Width 0 the padded
    // length is 1, so "0" matches and "07" does not.
    return digits.size() == padded || (digits.size() > padded && digits[0] != '0');
  }
  // What no other pattern's lock may share: runs of "f%03d.png" and
  // "f%04d.png" write some of the same files.
  std::string LockKey() const { return "%d\n" + Before + "\n" + After; }
  // The files of the folder the pattern names.
  std::vector<std::string> Existing() const {
    std::vector<std::string> found;
    std::error_code error;
    const fs::path folder = Folder.empty() ? fs::path(".") : fs::path(Folder);
    // A folder that is missing or unreadable, or an iteration error, ends the scan and keeps what
    // was found so far; an entry whose kind cannot be read counts as a file.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
      if (std::error_code kind; !it->is_directory(kind) && Matches(it->path().filename().string()))
        found.push_back(it->path().string());
    return found;
  }
};

// Collapses each "%%" to "%" and keeps a lone "%": "a%%b" gives "a%b".
std::string Unescaped(const std::string& Text) {
  std::string out;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    out += Text[i];
    if (Text[i] == '%' && i + 1 < Text.size() && Text[i + 1] == '%') ++i;
  }
  return out;
}

// The pattern in Name, or nothing when Name has no % conversion.
std::optional<TFramePattern> ParsePattern(const std::string& Name) {
  const fs::path path(Name);
  const std::string file = path.filename().string();
  std::optional<TFramePattern> pattern;
  // Only the file name is scanned; "%%" is skipped as an escaped percent sign.
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] != '%') continue;
    if (i + 1 < file.size() && file[i + 1] == '%') {
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    int width = 0;
    // Accumulation stops once width reaches 100, so a long run of digits cannot overflow; "%0123d"
    // reaches 123 and is rejected below. Leading zeros add nothing, so "%0004d" gives width 4.
    while (j < file.size() && std::isdigit(static_cast<unsigned char>(file[j])) && width < 100)
      width = width * 10 + (file[j++] - '0');
    // Rejects a second conversion, a % at the end of the name, any conversion letter other than d
    // (such as "%s"), and a width above 9.
    if (pattern || j >= file.size() || file[j] != 'd' || width > 9)
      throw EUsage("'" + Name + "': a frame pattern has one %d or %0Nd (N up to 9), e.g. frames/f%04d.png");
    pattern = TFramePattern{path.parent_path().string(), Unescaped(file.substr(0, i)), Unescaped(file.substr(j + 1)), width};
    // Moves past the 'd' so the loop continues in the text after the conversion.
    i = j;
  }
  // Any % in the folder fails here, even an escaped "%%", and even when the file name has no
  // conversion.
  if (Name.find('%') != std::string::npos && path.parent_path().string().find('%') != std::string::npos)
    throw EUsage("'" + Name + "': the frame number goes in the file's name, not its folder");
  return pattern;
}

// Reads errno at the moment of the call, so it must come straight after the call that failed.
std::string SystemReason() { return std::strerror(errno); }

}  // namespace

// "-" means a YUV4MPEG2 stream on standard output. For .png and .bmp names, a pattern decides
// between Still and Sequence. A malformed pattern throws inside ParsePattern for any extension.
TOutputKind OutputKindOf(const std::string& Name) {
  if (Name == "-") return TOutputKind::Y4M;
  if (Name.empty()) throw EUsage("the output name is empty");
  const std::string extension = LowerExtension(Name);
  if (extension == "png" || extension == "bmp")
    return ParsePattern(Name) ? TOutputKind::Sequence : TOutputKind::Still;
  if (ParsePattern(Name)) throw EUsage("'" + Name + "': frame patterns are for .png and .bmp files");
  if (extension == "y4m") return TOutputKind::Y4M;
  if (extension == "mp4" || extension == "mkv" || extension == "webm" || extension == "gif" || extension == "apng" ||
      extension == "mov" || extension == "webp")
    return TOutputKind::Video;
  throw EUsage("'" + Name +
               "': unknown output format (.png, .bmp, .y4m, .mp4, .mkv, .mov, .webm, .gif, .apng, .webp or -)");
}


// Standard output is never checked. For a pattern, a missing folder is allowed here, but every
// file that matches the pattern blocks the run unless Overwrite is set.
void CheckOutputIsFree(const TOutputOptions& Options) {
  if (Options.Name == "-") return;
  if (auto pattern = ParsePattern(Options.Name)) {
    if (!pattern->Folder.empty() && fs::exists(pattern->Folder) && !fs::is_directory(pattern->Folder))
      throw EToolFailure("cannot write '" + Options.Name + "': '" + pattern->Folder + "' is not a folder");
    const auto existing = pattern->Existing();
    if (!existing.empty() && !Options.Overwrite)
      throw EToolFailure("'" + existing.front() + "' exists (and " + std::to_string(existing.size() - 1) +
                         " more frames of the pattern); use -y to replace them");
    return;
  }
  // The error_code overloads report false instead of throwing, so a path whose status cannot be
  // read passes both checks.
  std::error_code error;
  if (fs::is_directory(Options.Name, error))
    throw EToolFailure("cannot write '" + Options.Name + "': it is a folder");
  if (fs::exists(Options.Name, error) && !Options.Overwrite)
    throw EToolFailure("'" + Options.Name + "' exists; use -y to replace it");
}

namespace {

// The PNG level and the alpha setting apply only to PNG; a bitmap ignores both.
std::vector<std::uint8_t> EncodeStill(const TBitmap& Frame, bool Png, const TOutputOptions& Options) {
  return Png ? EncodePNG(Frame, Options.PngLevel, Options.Encoding.Alpha) : EncodeWindowsBitmap(Frame);
}

// ---------------------------------------------------------------- one picture

class TStillSink : public TFrameSink {
 public:
  // The picture is written under the TTempFile's name and reaches Options.Name only when Finish
  // commits it.
  explicit TStillSink(const TOutputOptions& Options)
      : FOptions(Options), FPng(LowerExtension(Options.Name) == "png"), FFile(Options.Name, Options.Overwrite) {}
  void Write(const TBitmap& Frame) override {
    // A second frame is refused, because a still output holds exactly one picture.
    if (FWritten) throw EUsage("'" + FOptions.Name + "' holds one picture; use a pattern such as f%04d.png for a run");
    WriteWholeFile(FFile.Name(), EncodeStill(Frame, FPng, FOptions), FOptions.Name);
    FWritten = true;
  }
  void Finish() override {
    // A Finish with no frame written commits nothing.
    if (FWritten) FFile.Commit();
  }
  std::string Description() const override { return FPng ? "PNG picture" : "Windows bitmap"; }

 private:
  TOutputOptions FOptions;
  bool FPng;
  bool FWritten = false;
  TTempFile FFile;
};

// ---------------------------------------------------------------- numbered frames

// Frames are encoded and written by a few threads into a temporary folder
// beside the frames; Finish moves the whole run into place and removes the
// frames of an earlier, longer run that it did not replace.
class TSequenceSink : public TFrameSink {
 public:
  // The member order matters: FPattern is built before FPublication, which uses its Folder and
  // LockKey, and FFolder after FPublication. The dereference of ParsePattern holds only for names
  // that OutputKindOf classes as Sequence.
  explicit TSequenceSink(const TOutputOptions& Options)
      : FOptions(Options),
        FPattern(*ParsePattern(Options.Name)),
        FPng(LowerExtension(Options.Name) == "png"),
        FPublication(Options.Name, FPattern.Folder, FPattern.LockKey(), Options.Overwrite),
        FFolder(FPublication.Temporary(true)) {
    // hardware_concurrency may return 0, so at least one worker is started; a positive
    // Options.Threads overrides the count.
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    StartWorkers(Options.Threads > 0 ? static_cast<unsigned>(Options.Threads) : cores);
  }
  // Stop lets the workers drain the queue before joining them, so a sink destroyed without Finish
  // still writes its queued frames to the temporary folder.
  ~TSequenceSink() override { Stop(); }
  void Write(const TBitmap& Frame) override {
    // The copy is made before taking the lock, so the caller may reuse Frame at once and workers
    // are not held up during the copy.
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(&Frame);
    std::unique_lock lock(FMutex);
    // Back-pressure: at most twice as many queued frames as workers, so with 4 workers the ninth
    // pending Write waits. A worker failure also wakes the wait.
    FRoom.wait(lock, [this] { return FJobs.size() < 2 * FWorkers.size() || FFailure; });
    RethrowFailure();
    // FNext numbers frames in call order; workers may finish out of order, and the index alone
    // fixes each file name.
    FJobs.push_back({FNext++, std::move(copy)});
    FWork.notify_one();
  }
  void Finish() override {
    // Every worker is joined before the failure check, so no frame is still being written when
    // publishing starts.
    Stop();
    RethrowFailure();
    std::vector<std::pair<std::string, std::string>> moves;
    std::vector<std::string> finals;
    for (std::size_t i = 0; i < FNext; ++i) {
      // Names are normalised because Existing builds them under ".", so "./f0001.png" and NameOf's
      // "f0001.png" compare equal.
      finals.push_back(fs::path(FPattern.NameOf(i)).lexically_normal().string());
      moves.emplace_back(TemporaryOf(i), FPattern.NameOf(i));
    }
    std::sort(finals.begin(), finals.end());
    std::vector<std::string> stale;
    // Existing frames that this run does not rewrite are stale: after an earlier run of frames 0
    // to 99, a run of 0 to 49 leaves 50 to 99 to remove.
    for (const std::string& found : FPattern.Existing())
      if (!std::binary_search(finals.begin(), finals.end(), fs::path(found).lexically_normal().string()))
        stale.push_back(found);
    FPublication.Publish(moves, stale);
  }
  std::string Description() const override { return FPng ? "PNG frames" : "Windows bitmap frames"; }

 private:
  struct TJob {
    std::size_t Index;
    std::unique_ptr<TBitmap> Frame;
  };

  // A failure to start any of them leaves none running.
  void StartWorkers(unsigned Count) {
    // If a thread cannot start, Stop joins the ones already started; they find the queue empty and
    // FStopping set, so they return at once.
    try {
      for (unsigned i = 0; i < Count; ++i) FWorkers.emplace_back([this] { Work(); });
    } catch (const std::system_error& e) {
      Stop();
      throw EToolFailure("cannot write '" + FOptions.Name + "': cannot start " + std::to_string(Count) +
                         (Count == 1 ? " thread" : " threads") + " writing frames (" + e.code().message() +
                         "); fewer --threads may do");
    }
  }

  // The temporary file has the final file's name, placed inside the run's temporary folder.
  std::string TemporaryOf(std::size_t Index) const {
    return FFolder + "/" + fs::path(FPattern.NameOf(Index)).filename().string();
  }

  void Work() {
    for (;;) {
      TJob job;
      {
        std::unique_lock lock(FMutex);
        FWork.wait(lock, [this] { return !FJobs.empty() || FStopping; });
        // A worker returns only when the queue is empty and stopping is set, so every frame
        // already queued is written first.
        if (FJobs.empty()) return;
        job = std::move(FJobs.front());
        FJobs.pop_front();
        // Taking a job frees a slot, so one Write waiting for room can go on.
        FRoom.notify_one();
      }
      // Encoding and writing happen outside the lock, so the workers run in parallel.
      try {
        WriteWholeFile(TemporaryOf(job.Index), EncodeStill(*job.Frame, FPng, FOptions),
                       FPattern.NameOf(job.Index));
      } catch (const std::exception& e) {
        std::lock_guard lock(FMutex);
        // Only the first failure is kept. The worker goes on taking jobs, and Write or Finish
        // rethrows the failure.
        if (!FFailure) FFailure = e.what();
        FRoom.notify_all();
      }
    }
  }
  // Can be called more than once, from Finish and again from the destructor; only joinable threads
  // are joined.
  void Stop() {
    {
      std::lock_guard lock(FMutex);
      FStopping = true;
    }
    FWork.notify_all();
    for (std::thread& worker : FWorkers)
      if (worker.joinable()) worker.join();
  }
  void RethrowFailure() {
    if (FFailure) throw EToolFailure(*FFailure);
  }

  TOutputOptions FOptions;
  TFramePattern FPattern;
  bool FPng;
  TPublication FPublication;
  std::string FFolder;  // the run's frames until published
  // The count of frames handed to Write, which is also the next frame's index.
  std::size_t FNext = 0;
  std::mutex FMutex;
  std::condition_variable FWork, FRoom;
  std::deque<TJob> FJobs;
  std::vector<std::thread> FWorkers;
  // The message of the first frame that failed to encode or write, guarded by FMutex.
  std::optional<std::string> FFailure;
  bool FStopping = false;
};

// ---------------------------------------------------------------- YUV4MPEG2

// The conversion's loops are kept plain, one value an iteration with no
// state carried between pixels, so that the compiler turns them into vector
// code: at 3840 x 2160 the per-pixel form cost more than composing a frame.
// Each is compiled twice, plainly and for AVX2, and the processor's kind
// picks one at start-up: SSE2 has no 32-bit multiply, and its emulation made
// the conversion 65 % of a 4K run on a Xeon. (Resolver-based function clones
// are avoided: their resolvers run before the sanitizer runtimes are ready.)
#define TWEENERY_CONVERSION __attribute__((always_inline)) inline
// Red is bits 16 to 23, green 8 to 15 and blue 0 to 7; the top byte is ignored.
TWEENERY_CONVERSION int Red(std::uint32_t Pixel) { return static_cast<int>((Pixel >> 16) & 0xFF); }
TWEENERY_CONVERSION int Green(std::uint32_t Pixel) { return static_cast<int>((Pixel >> 8) & 0xFF); }
TWEENERY_CONVERSION int Blue(std::uint32_t Pixel) { return static_cast<int>(Pixel & 0xFF); }

TWEENERY_CONVERSION void LumaRowLoop(const std::uint32_t* __restrict Pixels, std::uint8_t* __restrict Luma, int Width) {
  for (int x = 0; x < Width; ++x) {
    const std::uint32_t p = Pixels[x];
    // Limited-range luma: black gives 128 >> 8 = 0, plus 16 is 16; white gives (220 × 255 + 128)
    // >> 8 = 219, plus 16 is 235.
    Luma[x] = static_cast<std::uint8_t>(((66 * Red(p) + 129 * Green(p) + 25 * Blue(p) + 128) >> 8) + 16);
  }
}

// One chroma sample from the sums of four pixels' channels: the shift by 10
// divides by 4 as well as by 256.
TWEENERY_CONVERSION std::uint8_t ChromaU(int R, int G, int B) {
  // With four pure-blue pixels, B is 1020 and R and G are 0, so (114240 + 512) >> 10 = 112, plus
  // 128 gives 240; with R, G and B equal, the coefficients cancel to 128.
  return static_cast<std::uint8_t>(((-38 * R - 74 * G + 112 * B + 512) >> 10) + 128);
}
TWEENERY_CONVERSION std::uint8_t ChromaV(int R, int G, int B) {
  // With four pure-red pixels, 112 × 1020 likewise gives 240; with R, G and B equal, the result is
  // 128.
  return static_cast<std::uint8_t>(((112 * R - 94 * G - 18 * B + 512) >> 10) + 128);
}

// The chroma of rows Top and Bottom over 2 x 2 blocks, for the Pairs whole
// blocks of the row.
TWEENERY_CONVERSION void ChromaPairsLoop(const std::uint32_t* __restrict Top, const std::uint32_t* __restrict Bottom,
                                         std::uint8_t* __restrict U, std::uint8_t* __restrict V, int Pairs) {
  for (int cx = 0; cx < Pairs; ++cx) {
    const std::uint32_t a = Top[2 * cx], b = Top[2 * cx + 1], c = Bottom[2 * cx], d = Bottom[2 * cx + 1];
    const int r = Red(a) + Red(b) + Red(c) + Red(d), g = Green(a) + Green(b) + Green(c) + Green(d),
              bl = Blue(a) + Blue(b) + Blue(c) + Blue(d);
    U[cx] = ChromaU(r, g, bl);
    V[cx] = ChromaV(r, g, bl);
  }
}

void LumaRowPlain(const std::uint32_t* Pixels, std::uint8_t* Luma, int Width) { LumaRowLoop(Pixels, Luma, Width); }
void ChromaPairsPlain(const std::uint32_t* Top, const std::uint32_t* Bottom, std::uint8_t* U, std::uint8_t* V,
                      int Pairs) {
  ChromaPairsLoop(Top, Bottom, U, V, Pairs);
}
#if defined(__x86_64__) && defined(__GNUC__)
// The target attribute compiles the inlined loop with AVX2 enabled; it is called only when
// ConvertsWithAVX2 is set.
__attribute__((target("avx2"))) void LumaRowAVX2(const std::uint32_t* Pixels, std::uint8_t* Luma, int Width) {
  LumaRowLoop(Pixels, Luma, Width);
}
__attribute__((target("avx2"))) void ChromaPairsAVX2(const std::uint32_t* Top, const std::uint32_t* Bottom,
                                                     std::uint8_t* U, std::uint8_t* V, int Pairs) {
  ChromaPairsLoop(Top, Bottom, U, V, Pairs);
}
// Checked once, when this namespace-scope constant is initialised.
const bool ConvertsWithAVX2 = __builtin_cpu_supports("avx2");
#else
// Without x86-64 GCC-style builtins, the AVX2 names fall back to the plain loops.
#define LumaRowAVX2 LumaRowPlain
#define ChromaPairsAVX2 ChromaPairsPlain
const bool ConvertsWithAVX2 = false;
#endif
#undef TWEENERY_CONVERSION

void LumaRow(const std::uint32_t* Pixels, std::uint8_t* Luma, int Width) {
  (ConvertsWithAVX2 ? LumaRowAVX2 : LumaRowPlain)(Pixels, Luma, Width);
}

// The chroma of rows Top and Bottom, over 2 x 2 blocks.
void ChromaRow(const std::uint32_t* Top, const std::uint32_t* Bottom, std::uint8_t* U, std::uint8_t* V, int Width) {
  const int pairs = Width / 2;
  (ConvertsWithAVX2 ? ChromaPairsAVX2 : ChromaPairsPlain)(Top, Bottom, U, V, pairs);
  // For an odd width, the last column's two pixels are each counted twice, so the shift by 10
  // still divides by four; at width 5 they fill U[2] and V[2].
  if (Width % 2 == 0) return;
  const std::uint32_t a = Top[Width - 1], c = Bottom[Width - 1];
  const int r = 2 * (Red(a) + Red(c)), g = 2 * (Green(a) + Green(c)), bl = 2 * (Blue(a) + Blue(c));
  U[pairs] = ChromaU(r, g, bl);
  V[pairs] = ChromaV(r, g, bl);
}

// 4:2:0 with limited-range BT.601, the stream most tools read: luma per
// pixel, chroma averaged over 2 x 2 blocks (odd sizes round up).
class TY4MSink : public TFrameSink {
 public:
  // The header is written at once; "-" writes to stdout with no temporary file. The header
  // declares progressive frames, square pixels and C420jpeg chroma.
  TY4MSink(const TOutputOptions& Options, int Width, int Height, TFrameRate Rate)
      : FOptions(Options), FWidth(Width), FHeight(Height) {
    if (Options.Name == "-") {
      FOut = stdout;
    } else {
      FFile = std::make_unique<TTempFile>(Options.Name, Options.Overwrite);
      FOut = std::fopen(FFile->Name().c_str(), "wb");
      if (!FOut) throw EToolFailure("cannot write '" + Options.Name + "': " + SystemReason());
    }
    const std::string header = "YUV4MPEG2 W" + std::to_string(Width) + " H" + std::to_string(Height) + " F" +
                               std::to_string(Rate.Num) + ":" + std::to_string(Rate.Den) + " Ip A1:1 C420jpeg\n";
    Put(header.data(), header.size());
  }
  // Closes only its own file, and only if Finish has not already closed it and set FOut to null;
  // stdout is never closed.
  ~TY4MSink() override {
    if (FFile && FOut) std::fclose(FOut);
  }
  // FBuffer is reused from frame to frame, so the buffer is resized rather than reallocated each
  // time.
  void Write(const TBitmap& Frame) override {
    EncodeApart(Frame, FBuffer);
    Put(FBuffer.data(), FBuffer.size());
  }
  bool EncodesApart() const override { return true; }
  void EncodeApart(const TBitmap& Frame, std::vector<std::uint8_t>& Bytes) const override {
    // Chroma planes round up: 1921 × 1081 gives 961 × 541. A 1920 × 1080 frame takes 6 + 2073600 +
    // 2 × 518400 = 3110406 bytes.
    const int cw = (FWidth + 1) / 2, ch = (FHeight + 1) / 2;
    Bytes.resize(6 + static_cast<std::size_t>(FWidth) * FHeight + 2 * static_cast<std::size_t>(cw) * ch);
    std::memcpy(Bytes.data(), "FRAME\n", 6);
    std::uint8_t* y = Bytes.data() + 6;
    std::uint8_t* u = y + static_cast<std::size_t>(FWidth) * FHeight;
    std::uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
    // Luma row by row, chroma two rows at a time; an odd last row or column
    // stands in for its missing neighbour.
    for (int row = 0; row < FHeight; ++row) LumaRow(Frame.ScanLine(row), y + static_cast<std::size_t>(row) * FWidth, FWidth);
    for (int cy = 0; cy < ch; ++cy) {
      // For an odd height, the last chroma row uses the last pixel row as both top and bottom.
      const int top = 2 * cy, bottom = std::min(top + 1, FHeight - 1);
      ChromaRow(Frame.ScanLine(top), Frame.ScanLine(bottom), u + static_cast<std::size_t>(cy) * cw,
                v + static_cast<std::size_t>(cy) * cw, FWidth);
    }
  }
  // Writes bytes that EncodeApart made; since EncodeApart is const and fills only Bytes, encoding
  // can be done apart from writing.
  void WriteEncoded(const std::vector<std::uint8_t>& Bytes) override { Put(Bytes.data(), Bytes.size()); }
  void Finish() override {
    // Commit is reached only after both the flush and the close succeed; Fail throws before it
    // otherwise.
    if (std::fflush(FOut) != 0) Fail();
    if (FFile) {
      const int closed = std::fclose(FOut);
      FOut = nullptr;
      if (closed != 0) Fail();
      FFile->Commit();
    }
  }
  std::string Description() const override { return "YUV4MPEG2 4:2:0"; }

 private:
  void Put(const void* Data, std::size_t Size) {
    if (std::fwrite(Data, 1, Size, FOut) != Size) Fail();
  }
  [[noreturn]] void Fail() {
    throw EToolFailure("cannot write '" + (FOptions.Name == "-" ? std::string("standard output") : FOptions.Name) +
                       "': " + SystemReason());
  }

  TOutputOptions FOptions;
  int FWidth, FHeight;
  std::unique_ptr<TTempFile> FFile;
  std::FILE* FOut = nullptr;
  std::vector<std::uint8_t> FBuffer;
};

}  // namespace

// The base versions throw, so a sink must override EncodeApart and WriteEncoded to be used this
// way.
void TFrameSink::EncodeApart(const TBitmap&, std::vector<std::uint8_t>&) const {
  throw EToolFailure(Description() + ": frames are not encoded apart");
}

void TFrameSink::WriteEncoded(const std::vector<std::uint8_t>&) {
  throw EToolFailure(Description() + ": frames are not encoded apart");
}

void TFrameSink::WriteSound(const float*, std::size_t) {
  throw EToolFailure(Description() + ": carries no sound");
}

// Only video containers take sound, and .gif and .apng are excluded.
bool OutputTakesSound(const std::string& Name) {
  if (Name == "-" || OutputKindOf(Name) != TOutputKind::Video) return false;
  const std::string extension = LowerExtension(Name);
  return extension != "gif" && extension != "apng";
}

std::unique_ptr<TFrameSink> OpenSink(const TOutputOptions& Options, int Width, int Height, TFrameRate Rate,
                                     const TPaletteSamples& PaletteSamples) {
  // Classifying the name again means an invalid name throws here too.
  switch (OutputKindOf(Options.Name)) {
    case TOutputKind::Still:
      return std::make_unique<TStillSink>(Options);
    case TOutputKind::Sequence:
      return std::make_unique<TSequenceSink>(Options);
    case TOutputKind::Y4M:
      return std::make_unique<TY4MSink>(Options, Width, Height, Rate);
    case TOutputKind::Video:
      return OpenVideoSink(Options, Width, Height, Rate, PaletteSamples);
  }
  return nullptr;
}

}  // namespace tweenery
