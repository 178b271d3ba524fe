// The block shared with the outside sound analyser: 786 bytes of named shared memory,
// read and written field by field at fixed byte offsets. The analyser is another
// program, so everything read from the block is outside input: texts are bounded,
// scales checked, levels clamped. Every field is at least 2-byte aligned; 4-byte
// fields at 4-aligned offsets are single atomic words, the others two atomic halves.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace quarnix {

inline constexpr std::size_t kLinkSize = 786;
inline constexpr std::uint32_t kLinkLayout = 5;
inline constexpr char kLinkName[] = "ORVANEDSPSharedFileMappingZupt";

// Field offsets.
enum LinkField : std::size_t {
  kSize = 0,
  kLayout = 4,
  kLeftLevel = 12,
  kRightLevel = 16,
  kLevelScale = 20,
  kAutoGainScale = 24,
  kBandScale = 32,
  kBandA = 100,
  kBandB = 164,
  kInfoLine2 = 236,
  kInfoLine1 = 300,
  kInfoLine3 = 364,
  kTrackCounter = 428,
  kAnalyserMajor = 440,
  kAnalyserMinor = 442,
  kSaverMajor = 446,
  kSaverMinor = 448,
  kSaverBuild = 450,
  kSaverRunCount = 458,
  kPaletteSoundDemand = 462,
  kSoundDemand = 466,
  kPaletteMayUseSound = 470,
  kModulesMayUseSound = 474,
  kSaverFullScreen = 478,
  kAutoGain = 482,
  kSlowCPU = 492,
  kAnalyserRunning = 496,
  kSaverAttachCount = 500,
  kSchemeName = 504,
  kRestartRequest = 764,
  kCaptureRequest = 768,
  kHorizontalCommand = 772,
  kDigitCommand = 776,
  kVerticalCommand = 778,
  kQuitAnalyser = 782,
};
inline constexpr std::size_t kInfoLineSize = 64;
inline constexpr std::size_t kSchemeNameSize = 260;
inline constexpr int kBands = 16;

// A view of one 786-byte block (shared memory, or any buffer in tests and fuzzing).
class SoundLinkView {
 public:
  explicit SoundLinkView(unsigned char* base) : base_(base) {}
  unsigned char* base() const { return base_; }

  std::uint32_t u32(std::size_t off) const;
  void set_u32(std::size_t off, std::uint32_t v);
  std::int32_t i32(std::size_t off) const { return static_cast<std::int32_t>(u32(off)); }
  void set_i32(std::size_t off, std::int32_t v) { set_u32(off, static_cast<std::uint32_t>(v)); }
  // Adds to a field by a plain read-modify-write (each field has one writer side).
  void add_u32(std::size_t off, std::int32_t d) { set_u32(off, u32(off) + static_cast<std::uint32_t>(d)); }
  std::uint16_t u16(std::size_t off) const;
  void set_u16(std::size_t off, std::uint16_t v);
  float f32(std::size_t off) const;
  void set_f32(std::size_t off, float v);
  // A text field of `cap` bytes: read up to the first zero or the end of the field.
  std::string text(std::size_t off, std::size_t cap) const;
  // Writes a text, cut to cap - 1 bytes, zero-terminated and zero-padded.
  void set_text(std::size_t off, std::size_t cap, const std::string& s);

  float band_a(int k) const { return f32(kBandA + 4 * static_cast<std::size_t>(k)); }
  float band_b(int k) const { return f32(kBandB + 4 * static_cast<std::size_t>(k)); }
  bool analyser_running() const { return u32(kAnalyserRunning) != 0; }

 private:
  unsigned char* base_;
};

// Makes a fresh block: zeroed, with the size and layout words.
void InitLinkBlock(SoundLinkView v);
// True when a block found open holds the expected size and layout.
bool LinkBlockValid(SoundLinkView v);

// Opens (or creates) the shared block; null when it cannot be opened or holds another
// size or layout. One block per process.
SoundLinkView* OpenSoundLink();
void CloseSoundLink(SoundLinkView* view);
// The open block of this process, or null.
SoundLinkView* SoundLink();

// "Current Version" under "Software\Quarnix": major * 65536 + minor.
void WriteOwnVersion(unsigned major, unsigned minor);
// The analyser's "Current Version" under "Software\Tormeline", or 0.
std::uint32_t ReadAnalyserVersion();

}  // namespace quarnix
