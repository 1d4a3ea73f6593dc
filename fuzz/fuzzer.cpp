// libFuzzer's entry points.

#include "fuzz/fuzzer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "kelvane/platform/internal/immortal.h"
#include "kelvane/platform/log.h"

// libFuzzer provides this. It changes the bytes in place and returns their new length, at most
// `maximumSize`.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maximumSize);

namespace kelvane::fuzz {
namespace {

constexpr std::size_t kStepHeaderSize = 3;
constexpr std::size_t kMaximumStepSize = 1600;  // More than any frame.
constexpr std::size_t kMaximumSteps = 64;

// Accepts any bytes: a length beyond the end is cut to what remains, and one or two bytes left
// over are ignored. So 02 00 05 aa is one step of kind 2 with the single byte aa.
Input decode(ByteView bytes) {
  Input input;
  for (ByteReader reader(bytes); reader.fits(kStepHeaderSize) && input.size() < kMaximumSteps;) {
    const std::uint8_t kind = reader.u8();
    const std::size_t length = reader.u16();
    input.emplace_back(kind, toBytes(reader.bytes(std::min(length, reader.remaining()))));
  }
  return input;
}

// Writes as many steps as fit, and returns their length.
std::size_t encode(const Input& input, MutableByteView buffer) {
  ByteWriter writer(buffer);
  for (const Step& step : input) {
    // Stops at the first step that does not fit, even if a later one would, so the result is a
    // beginning of the input with whole steps only.
    if (!writer.fits(kStepHeaderSize + step.bytes.size())) break;
    writer.u8(step.kind).u16(static_cast<std::uint16_t>(step.bytes.size())).bytes(step.bytes);
  }
  return writer.position();
}

// Its own choices follow from the seed alone, so a seed repeats them.
class Mutator {
 public:
  explicit Mutator(unsigned seed) : random_(seed) {}

  void mutate(Input& input) {
    // Every run starts from a fresh state, which is dear, so it had better try several things.
    for (auto changes = 1 + below(4); changes > 0; --changes) change(input);
  }

  /// The beginning of one input and the end of the other.
  Input splice(Input first, Input second) {
    // Either cut may fall at the beginning or the end, so the result can be all of both inputs or
    // nothing.
    first.erase(anywhereIn(first), first.end());
    first.insert(first.end(), anywhereIn(second), second.end());
    return first;
  }

 private:
  // `limit` must not be zero. anywhereIn() adds one, which admits the end and also makes an empty
  // input work.
  std::size_t below(std::size_t limit) { return random_() % limit; }
  Input::iterator anywhereIn(Input& input) { return std::next(input.begin(), below(input.size() + 1)); }

  void change(Input& input) {
    // Of ten choices, 0 to 2 insert a sample step (0 leaves it undamaged), 3 repeats a step, 4 and
    // 5 remove one, and 6 to 9 damage one. An empty input always gets an insertion, as the others
    // need a step.
    const auto choice = below(10);
    if (input.empty() || choice < 3) {
      const auto step = input.insert(anywhereIn(input), sampleStep());
      if (choice != 0) damage(step->bytes);
      return;
    }
    const auto step = std::next(input.begin(), below(input.size()));
    if (choice == 3) {
      // The copy is made before the insertion moves the steps that `step` points into.
      input.insert(anywhereIn(input), Step(*step));
    } else if (choice < 6) {
      input.erase(step);
    } else {
      damage(step->bytes);
    }
  }

  Step sampleStep() {
    static const Immortal<std::vector<Input>> samples(seeds());
    const Input& sample = (*samples)[below(samples->size())];
    // Needs every seed to have at least one step.
    return sample[below(sample.size())];
  }

  // Fields have fixed offsets, so most damage is to a few bytes and leaves the others where they are.
  void damage(Bytes& bytes) {
    constexpr std::size_t kWindow = 8;
    const std::size_t size = bytes.size();
    // An empty step has no window to change, so it always takes the other branch, where it can
    // grow.
    if (size > 0 && below(4) != 0) {
      const std::size_t offset = below(size);
      const std::size_t length = std::min(1 + below(kWindow), size - offset);
      // The returned length is ignored: if the window shrinks, its old tail stays, and the step
      // keeps its size.
      LLVMFuzzerMutate(&bytes[offset], length, length);
    } else {
      // Makes room to grow before the mutation; the next line then cuts the step to the length
      // returned.
      bytes.resize(std::max(size, kMaximumStepSize));
      bytes.resize(LLVMFuzzerMutate(bytes.data(), size, bytes.size()));
    }
  }

  std::minstd_rand random_;
};

void writeSeeds(const std::filesystem::path& directory) {
  // Room for 64 steps of 1603 bytes, header included.
  Bytes buffer(kMaximumSteps * (kStepHeaderSize + kMaximumStepSize));
  for (int number = 0; const Input& seed : seeds()) {
    const auto length = static_cast<std::streamsize>(encode(seed, buffer));
    std::ofstream file(directory / ("seed-" + std::to_string(number++)), std::ios::binary);
    // A missing directory shows up here too, since the file did not open.
    check(file.write(reinterpret_cast<const char*>(buffer.data()), length).good(), "the seeds can be written");
  }
}

}  // namespace

void check(bool holds, const char* what, std::source_location where) {
  if (holds) return;
  std::fprintf(stderr, "%s:%u: it is not so that %s\n", where.file_name(), where.line(), what);
  // libFuzzer catches the abort and keeps the input that led to it.
  std::abort();
}

void patch(Bytes& bytes, std::size_t offset, ByteView replacement) {
  // Never shortens: two bytes put at offset 3 of four make five. `replacement` must not view
  // `bytes`, whose storage may move here.
  bytes.resize(std::max(bytes.size(), offset + replacement.size()));
  ByteWriter(MutableByteView(bytes).subspan(offset)).bytes(replacement);
}

// Two options of our own, which libFuzzer passes over: --seeds=DIRECTORY writes the seeds there before the run, and
// --log shows the library's messages.
extern "C" int LLVMFuzzerInitialize(const int* count, char*** arguments) {
  constexpr std::string_view kSeeds = "--seeds=";
  setDebugLogging(true);
  // Drops the messages unless --log, read below, puts an empty sink in place of this one.
  setLogSink([](const LogRecord&) {});
  for (const std::string_view argument : std::span(*arguments, *count)) {
    if (argument.starts_with(kSeeds)) writeSeeds(argument.substr(kSeeds.size()));
    if (argument == "--log") setLogSink({});
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run(decode({data, size}));
  return 0;
}

// decode() copies the steps out of `data`, so the result can be written over it. Steps that no
// longer fit in `maximumSize` are lost from the end.
extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t maximumSize,
                                               unsigned seed) {
  Input input = decode({data, size});
  Mutator(seed).mutate(input);
  return encode(input, {data, maximumSize});
}

extern "C" std::size_t LLVMFuzzerCustomCrossOver(const std::uint8_t* first, std::size_t firstSize,
                                                 const std::uint8_t* second, std::size_t secondSize,
                                                 std::uint8_t* result, std::size_t maximumSize, unsigned seed) {
  return encode(Mutator(seed).splice(decode({first, firstSize}), decode({second, secondSize})), {result, maximumSize});
}

}  // namespace kelvane::fuzz
