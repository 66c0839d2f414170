#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "data/sjis.h"
#include "platform/null/null_backend.h"
#include "platform/null/null_glyphs.h"
#include "render/font.h"

// Polygon fonts on the null device and the synthetic glyph source: what the font code itself
// costs per character (code conversion, coverage to texture, the cache, matrices and state),
// without a rasteriser or a GPU.

namespace {

struct FontBenchSetup {
  FontBenchSetup() : device(640, 480) {
    PrepareTextState(&device, 640, 480);
    platform::Get().fonts = &fonts;
    font.Create(24, 500, Utf8ToSjis("ＭＳ ゴシック"));
  }
  ~FontBenchSetup() {
    font.Release();
    platform::Get().fonts = nullptr;
    PrepareTextState(nullptr, 0, 0);
  }
  platform::NullGraphicsDevice device;
  platform::NullFontSystem fonts;
  CFontMgr font;
};

// Double-byte codes of the JIS level-1 kanji rows (0x889F onwards), as a message would bring.
std::vector<std::int32_t> KanjiCodes(std::size_t count) {
  std::vector<std::int32_t> codes;
  for (int lead = 0x88; codes.size() < count && lead <= 0x9F; ++lead) {
    for (int trail = 0x40; codes.size() < count && trail <= 0xFC; ++trail) {
      if (trail != 0x7F) codes.push_back(lead * 256 + trail);
    }
  }
  return codes;
}

}  // namespace

// The first use of a character: its glyph and texture.
static void GlyphCreate(benchmark::State& state) {
  FontBenchSetup setup;
  const std::vector<std::int32_t> codes = KanjiCodes(1000);
  std::size_t next = 0;
  for (auto _ : state) {
    CFont glyph;
    benchmark::DoNotOptimize(glyph.Init(setup.font.GetHFont(), codes[next]));
    next = (next + 1) % codes.size();
    setup.fonts.rendered.clear();
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(GlyphCreate)->Name("render/GlyphCreate");

// A message window's worth of cached text: three lines of kana, kanji and ASCII.
static void DrawTextBench(benchmark::State& state) {
  FontBenchSetup setup;
  const std::string text = Utf8ToSjis(
      "村の長老「よく来たな、旅の者よ。\n北の森には魔物が棲みついておる。\nHP 120/120  MP 30/30  500G");
  const std::size_t characters = DecodeGlyphCodes(text).size();
  setup.font.DrawText(text, 32, 352);
  for (auto _ : state) {
    setup.device.draws.clear();
    setup.font.DrawText(text, 32, 352);
    benchmark::DoNotOptimize(setup.device.draws.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(characters));
}
BENCHMARK(DrawTextBench)->Name("render/DrawText");
