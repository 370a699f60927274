// tarvedat sheet DAT OUT.png: a contact sheet of the archive. Every picture
// and texture is shown with the palette(s) it is seen with on screen, the
// sprite bank under the three palettes it is drawn with, the palettes as
// strips, and each object rendered by the demo's own 3D engine; everything
// is read through the demo's loaders and labelled.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "data/archive.h"
#include "data/memory.h"
#include "data/printable.h"
#include "engine3d/mesh_settings.h"
#include "engine3d/object.h"
#include "engine3d/scene.h"
#include "engine3d/texture.h"
#include "engine3d/vecmath.h"
#include "parts/greetings.h"
#include "platform/outputs/png_writer.h"
#include "video/palette.h"
#include "video/picture.h"
#include "video/screen.h"
#include "video/sprite.h"

namespace {

// A 5 x 7 label font: seven rows per character, bit 4 the leftmost column.
struct LabelGlyph {
  char c;
  uint8_t rows[7];
};
const LabelGlyph kLabelFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}}, {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'/', {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
};

// Fourteen rows for a glyph at double size and 8 of spacing, 22 in all.
constexpr int LabelHeight = 7 * 2 + 8;
constexpr int Gap = 12;
constexpr int SheetWidth = 1700;

// The sheet in memory: rows from the top, three bytes per pixel with no padding, which is the
// layout handed to the PNG writer.
struct Canvas {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;
  void Resize(int width, int height) {
    w = width;
    h = height;
    rgb.assign(static_cast<size_t>(w) * h * 3, 0);
  }
  void Put(int x, int y, uint8_t r, uint8_t g, uint8_t b) {
    // Clipping here lets Fill and Text run over the edges without checks of their own.
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    p[0] = r;
    p[1] = g;
    p[2] = b;
  }
  void Fill(int x0, int y0, int ww, int hh, uint8_t r, uint8_t g, uint8_t b) {
    for (int y = y0; y < y0 + hh; ++y)
      for (int x = x0; x < x0 + ww; ++x) Put(x, y, r, g, b);
  }
  // Labels are drawn at twice the font's size, or at its own size when they
  // would not fit the given width.
  void Text(int x, int y, const std::string& s, uint8_t shade, int fitWidth = 1 << 30) {
    // A character takes 6 columns with its gap, so 12 pixels at double size. Under a 320-pixel
    // picture 26 characters (312) stay large and 27 (324) turn small.
    const int LabelScale = static_cast<int>(s.size()) * 12 <= fitWidth ? 2 : 1;
    // Moves the 7-row text towards the middle of the 14 rows that large text would fill.
    if (LabelScale == 1) y += 4;
    for (char ch : s) {
      char c = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
      // A character without a glyph, such as the space, draws nothing but still moves x on below.
      for (const LabelGlyph& g : kLabelFont) {
        if (g.c != c) continue;
        for (int row = 0; row < 7; ++row)
          for (int col = 0; col < 5; ++col)
            if (g.rows[row] & (0x10 >> col)) Fill(x + col * LabelScale, y + row * LabelScale, LabelScale, LabelScale, shade, shade, shade);
      }
      x += 6 * LabelScale;
    }
  }
};

// One picture on the sheet: palette indices shown through a palette.
struct Item {
  std::string label;
  int w = 0, h = 0;
  // Row by row, w * h indices, owned by the item.
  std::vector<uint8_t> pixels;
  Palette palette;
  bool transparent = false;  // index 0 shown as a checker
  // The top left corner on the sheet, set by Layout and read by Draw.
  int x = 0, y = 0;          // placement
};

// A titled group of items. When all its loads fail the list stays empty, and Draw leaves out the
// title.
struct Section {
  std::string title;
  std::vector<Item> items;
};

// Copies the pixels and the palette, so callers can reuse or free their buffer right after the
// call. The loops below depend on that.
Item FromBuffer(const std::string& label, const uint8_t* px, int w, int h, const Palette& pal, bool transparent) {
  Item it;
  it.label = label;
  it.w = w;
  it.h = h;
  it.pixels.assign(px, px + static_cast<size_t>(w) * h);
  it.palette = pal;
  it.transparent = transparent;
  return it;
}

// Entries first..last of a palette, the rest black.
Palette Range(const Palette& p, int first, int last) {
  Palette out;
  // Three bytes per entry, with last included: 128..255 copies 384 bytes from offset 384.
  std::memcpy(out.bytes + 3 * first, p.bytes + 3 * first, 3 * (last - first + 1));
  return out;
}

// Why an entry's loader answered false, as far as the archive can tell.
std::string WhyNotLoaded(const std::string& entry) {
  ArchiveFile f;
  // Opens the entry again just for its status. If that works, the entry is there and the fault
  // lies in its contents, which is the default case.
  const int opened = OpenEntry(f, entry);
  CloseEntry(f);
  switch (opened) {
    case EntryNotFound:
      return "no entry of that name";
    case EntryNoMemory:
      return "not enough memory";
    case EntryNoArchive:
      return "no archive open";
    default:
      return "its data is damaged or of another kind";
  }
}

// Collects load failures across all sections, so that one bad entry costs only the items that need
// it. SheetCommand reports the text at the end.
struct Loaded {
  std::string error;  // the first entry that failed, and why
  // Keeps the first failure only. It answers false in every case, so it can close a return or an
  // || chain.
  bool Fail(const std::string& entry) {
    if (error.empty()) error = entry + " could not be loaded (" + WhyNotLoaded(entry) + ")";
    return false;
  }
};

// Copies the 256 x 256 texels into a vector and frees the texture at once, so callers have nothing
// to release. The name comes without its extension, which is added for the message only.
bool LoadTex(const std::string& name, std::vector<uint8_t>& texels, Palette& pal, Loaded& l) {
  Texture t = nullptr;
  if (!LoadTexture(name, t, pal)) return l.Fail(name + ".TEX");
  texels.assign(t, t + 65536);
  FreeTexture(t);
  return true;
}

Section Pictures(Loaded& l) {
  Section s{"PICTURES", {}};
  // One 320 x 200 buffer shared by all the pictures here; each load overwrites it, so an item has
  // to be made before the next load.
  std::vector<uint8_t> px(64000);
  auto pic = [&](const std::string& name, Palette& pal) {
    if (!LoadPicture(name, px.data(), pal)) return l.Fail(name + ".IMG");
    return true;
  };
  Palette own, other;
  std::vector<uint8_t> tex;
  if (pic("MG1", own)) {
    // Entry 0 is made black before the copy below, so TARVE233 is also shown with the changed
    // palette.
    own.bytes[0] = own.bytes[1] = own.bytes[2] = 0;
    s.items.push_back(FromBuffer("MG1 - OWN PALETTE", px.data(), 320, 200, own, false));
    // Kept aside because the next load overwrites own.
    Palette mg1 = own;
    if (pic("TARVE233", own)) {
      own.bytes[0] = own.bytes[1] = own.bytes[2] = 0;
      s.items.push_back(FromBuffer("TARVE233 - MG1 PALETTE", px.data(), 320, 200, mg1, false));
      s.items.push_back(FromBuffer("TARVE233 - OWN", px.data(), 320, 200, own, false));
    }
  }
  if (pic("KZ04LOGO", own)) s.items.push_back(FromBuffer("KZ04LOGO - OWN, 0 CLEAR", px.data(), 320, 200, own, true));
  if (pic("FONDO3", own)) {
    std::vector<uint8_t> turned(64000);
    // Reading the pixels backwards turns the picture by 180 degrees: the top left pixel comes from
    // 63999, the bottom right.
    for (int i = 0; i < 64000; ++i) turned[i] = px[63999 - i];
    s.items.push_back(FromBuffer("FONDO3 - OWN, AS SHOWN (TURNED)", turned.data(), 320, 200, own, false));
  }
  if (pic("PARANOIA", own) && LoadTex("1KZ04", tex, other, l)) {
    Palette p = Range(own, 0, 127);
    // Byte 384 is entry 128, so the upper half of the palette comes from the texture and the lower
    // half from the picture.
    std::memcpy(p.bytes + 384, other.bytes + 384, 384);
    s.items.push_back(FromBuffer("PARANOIA - 0..127 + 1KZ04", px.data(), 320, 200, p, false));
  }
  if (pic("FLOOR24", own)) {
    for (const char* t : {"PARANOIA", "HUECO", "4KZ04", "7KZ04", "8KZ04"})
      if (LoadTex(t, tex, other, l))
        s.items.push_back(FromBuffer(std::string("FLOOR24 - ") + t + " PALETTE", px.data(), 320, 200, other, false));
  }
  if (pic("MG", own)) {
    s.items.push_back(FromBuffer("MG - OWN, 0 CLEAR", px.data(), 320, 200, own, true));
    for (const char* t : {"PARANOIA", "8KZ04", "GRANIROS", "ALTAQUA", "TILED3", "4KZ04"})
      if (LoadTex(t, tex, other, l))
        s.items.push_back(FromBuffer(std::string("MG ROWS 160..199 - ") + t, px.data() + 160 * 320, 320, 40, other, true));
  }
  for (const char* name : {"X", "LICHEN", "QUILLON", "FERNBY", "SORREL"})
    if (pic(name, own)) s.items.push_back(FromBuffer(std::string(name) + " - OWN", px.data(), 320, 200, own, false));
  return s;
}

Section Textures(Loaded& l) {
  Section s{"TEXTURES", {}};
  // How one texture is shown. paletteOf is tested first, so a note has an effect on the palette
  // only when paletteOf is null.
  struct Case {
    const char* name;
    const char* paletteOf;  // nullptr: its own
    const char* note;
  };
  const Case cases[] = {
      {"ORO", nullptr, ""},           {"ALTAQUA", nullptr, ""},        {"TUNEL1", nullptr, ""},
      {"TUNEL2", nullptr, ""},        {"TUNEL3", nullptr, ""},         {"TUNEL4", nullptr, ""},
      {"PLATEOX2", "TUNEL4", ""},     {"1KZ04", nullptr, "UPPER HALF"}, {"PARANOIA", nullptr, ""},
      {"PARANOIA", "ORO", ""},        {"HUECO", nullptr, ""},          {"4KZ04", nullptr, ""},
      {"7KZ04", nullptr, ""},         {"8KZ04", nullptr, ""},          {"GRANIROS", nullptr, ""},
      {"TILED3", nullptr, ""},        {"BURGN812", "AZUL351", ""},     {"AZUL351", nullptr, ""},
      {"BEIGE031", "PATRN575", ""},   {"PATRN575", nullptr, ""},
  };
  std::vector<uint8_t> tex, other;
  Palette own, pal;
  for (const Case& c : cases) {
    // Without its texels the case is skipped; the failure is already recorded in l.
    if (!LoadTex(c.name, tex, own, l)) continue;
    pal = own;
    std::string label = std::string(c.name) + " - ";
    if (c.paletteOf) {
      // Here other just receives texels nobody shows; the call is made for pal.
      if (!LoadTex(c.paletteOf, other, pal, l)) continue;
      label += std::string(c.paletteOf) + " PALETTE";
    } else if (*c.note) {
      // With a note, entries 0..127 turn black and, through the last argument below, index 0 is
      // drawn as a checker.
      pal = Range(own, 128, 255);
      label += c.note;
    } else {
      label += "OWN";
    }
    s.items.push_back(FromBuffer(label, tex.data(), 256, 256, pal, *c.note != 0));
  }
  return s;
}

Section Palettes(Loaded& l) {
  Section s{"PALETTES", {}};
  // Column x holds index x in each of the 24 rows, so a strip shows all 256 entries side by side,
  // one pixel wide each.
  std::vector<uint8_t> strip(256 * 24);
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 256; ++x) strip[y * 256 + x] = static_cast<uint8_t>(x);
  for (const char* name : {"COLORES", "MORE", "PRUEBA"}) {
    Palette p;
    if (!LoadPalette(p, name)) {
      l.Fail(std::string(name) + ".RGB");
      continue;
    }
    s.items.push_back(FromBuffer(std::string(name) + ".RGB", strip.data(), 256, 24, p, false));
  }
  return s;
}

Section Sprites(Loaded& l) {
  Section s{"SPRITE BANK", {}};
  // The bank is a global shared with the drawing code, so it is reset before loading.
  SharedSprites = SpriteBank();
  Palette bankPal;
  if (!LoadSpriteBank("TARVE", bankPal)) {
    l.Fail("TARVE.SPR");
    return s;
  }
  // The slots laid out like a page: banners, then the font in rows.
  const int w = 330, h = 164;
  std::vector<uint8_t> page(static_cast<size_t>(w) * h, 0);
  // Copies one slot onto the page. Index 0 is left out and keeps what is below. Only the right and
  // bottom edges are clipped, so x and y must not be negative.
  auto blit = [&](int slot, int x, int y) {
    const SpriteSlot& sl = SharedSprites.slot[slot];
    for (int r = 0; r < sl.height; ++r)
      for (int c = 0; c < sl.width; ++c)
        if (x + c < w && y + r < h && sl.pixels[r * sl.width + c]) page[(y + r) * w + x + c] = sl.pixels[r * sl.width + c];
  };
  blit(1, 4, 4);
  blit(2, 4, 22);
  blit(3, 4, 40);
  int x = 4, y = 60;
  // Glyph rows start at y 60, below the three banners, and lie 34 pixels apart. A new row begins
  // when fewer than 28 pixels are left.
  for (int slot = FirstGlyphSlot; slot <= 32; ++slot) {
    if (x + 28 > w) {
      x = 4;
      y += 34;
    }
    blit(slot, x, y);
    x += SharedSprites.slot[FirstGlyphSlot].width;
  }
  // The page has its own copy of the pixels by now, so the slots can go before the items are made.
  for (int slot = 1; slot <= 32; ++slot) FreeSprite(static_cast<int16_t>(slot));
  Palette aqua, kz;
  std::vector<uint8_t> tex;
  if (LoadTex("ALTAQUA", tex, aqua, l)) s.items.push_back(FromBuffer("TARVE.SPR - ALTAQUA (PART 2)", page.data(), w, h, aqua, true));
  if (LoadTex("1KZ04", tex, kz, l))
    s.items.push_back(FromBuffer("TARVE.SPR - 1KZ04 UPPER HALF (PART 5)", page.data(), w, h, Range(kz, 128, 255), true));
  // This item and the next need no texture, so they appear even when the two above could not be
  // loaded.
  s.items.push_back(FromBuffer("TARVE.SPR - GREETINGS (PART 13)", page.data(), w, h, GreetingPalette(), true));
  s.items.push_back(FromBuffer("TARVE.SPR - ITS OWN PALETTE", page.data(), w, h, bankPal, true));
  return s;
}

Section Objects(Loaded& l) {
  Section s{"OBJECTS", {}};
  // What one object is drawn with: its mode, the entries to load and its angles. A null paletteOf
  // keeps the texture's own palette, and a null envMap sets no environment map.
  struct Look {
    const char* name;
    uint8_t mode;
    const char *texture, *paletteOf, *envMap, *light;
    double roll, pitch, yaw;
  };
  const Look looks[] = {
      {"BOLA", ModeTexturedEnvLit, "PARANOIA", nullptr, "ORO", "PARANOIA", 20, 30, 10},
      {"DISCO3", ModeTexturedEnvLit, "ALTAQUA", nullptr, "ORO", "ALTAQUA", 308, 140, 0},
      {"CUEVA", ModeTexturedGouraud, "PLATEOX2", "TUNEL4", nullptr, "MIX2", 0, 0, 0},
      {"ROCA2", ModeTexturedGouraud, "TUNEL4", nullptr, nullptr, "MIX2", 30, 60, 10},
      {"DONUT", ModeTexturedEnvLit, "PATRN575", nullptr, "ORO", "MIX3", 0, 60, 20},
      {"PINCHO2", ModeTexturedEnvLit, "PARANOIA", nullptr, "ORO", "PARANOIA", 25, 35, 15},
  };
  for (const Look& look : looks) {
    Object3D o = nullptr;
    if (!LoadObject(o, look.name)) {
      l.Fail(std::string(look.name) + ".3DN");
      continue;
    }
    Texture tex = nullptr, env = nullptr;
    LightSet ls = nullptr;
    Palette pal, scratch;
    // From here on ok chains the loads: the first failure is recorded, Fail makes ok false, and
    // the later loads are skipped with their pointers still null.
    bool ok = LoadLightSet(ls, look.light) || l.Fail(std::string(look.light) + ".LGT");
    ok = ok && (LoadTexture(look.texture, tex, pal) || l.Fail(std::string(look.texture) + ".TEX"));
    if (ok && look.paletteOf) {
      Texture t2 = nullptr;
      // Overwrites pal with the other texture's palette; its texels are not needed and are freed
      // at once.
      ok = LoadTexture(look.paletteOf, t2, pal) || l.Fail(std::string(look.paletteOf) + ".TEX");
      if (t2) FreeTexture(t2);
    }
    // The map's palette goes to scratch so that pal, used for the finished picture, is not
    // disturbed.
    if (ok && look.envMap) ok = LoadTexture(look.envMap, env, scratch) || l.Fail(std::string(look.envMap) + ".TEX");
    Scene scene;
    if (ok && CreateScene(scene, SceneCapacity)) {
      // Becomes the largest distance of a vertex from its mesh's origin, over the whole chain of
      // meshes. Starting at 1 keeps the viewing distance above 0 even for an object without
      // vertices.
      double radius = 1;
      int faces = 0;
      for (Mesh* m = o; m; m = m->next) {
        faces += m->faceCount;
        for (int v = 0; v < m->vertexCount; ++v) {
          const MeshVertex& mv = m->vertices[v];
          radius = std::max(radius, std::sqrt(double(mv.x) * mv.x + double(mv.y) * mv.y + double(mv.z) * mv.z));
        }
      }
      SetTexture(o, -1, tex);
      SetShadeTable(o, -1, ls);
      if (env) SetEnvMap(o, -1, env);
      SetDrawMode(o, -1, look.mode);
      bool cave = std::string(look.name) == "CUEVA";
      o->roll = look.roll;
      o->pitch = look.pitch;
      o->yaw = look.yaw;
      // Scales the distance with the object so that small and large ones fill a similar part of
      // the picture: radius 100 gives 340. CUEVA gets a fixed 500 instead.
      o->posZ = cave ? 500.0 : radius * 3.4;
      int16_t light = AddLight(scene);
      AimLight(scene, light, Vec3{50, -50, -100}, Vec3{-200, -300, 400});
      // Clears the 320 x 200 frame, so nothing of the previous object shows behind this one.
      std::memset(DrawTarget, 0, 64000);
      AddObject(scene, o);
      DrawScene(scene, true);
      // The frame is copied into the item here, before the next object is drawn over it.
      s.items.push_back(FromBuffer(std::string(look.name) + " - " + std::to_string(faces) + " FACES", DrawTarget, 320, 200,
                                   pal, false));
      FreeScene(scene);
    }
    // Reached after success and failure alike; the tests skip whatever was not loaded.
    if (tex) FreeTexture(tex);
    if (env) FreeTexture(env);
    if (ls) FreeLightSet(ls);
    FreeObject(o);
  }
  return s;
}

// Flows the items of every section into rows; answers the sheet height.
int Layout(std::vector<Section>& sections) {
  int y = Gap;
  for (Section& s : sections) {
    // Draw steps back by the same LabelHeight + 4 to place the title, so the two must change
    // together.
    y += LabelHeight + 4;  // the section title
    int x = Gap, rowH = 0;
    for (Item& it : s.items) {
      // Starts a new row when the item would pass the right margin. Five 320-pixel pictures fit,
      // the fifth ending at 1660 of 1688. The second test keeps an item wider than the sheet from
      // leaving an empty row before it.
      if (x + it.w > SheetWidth - Gap && x > Gap) {
        x = Gap;
        y += rowH + LabelHeight + Gap;
        rowH = 0;
      }
      it.x = x;
      it.y = y;
      x += it.w + Gap;
      // A row is as high as its tallest item; shorter ones line up at the top.
      rowH = std::max(rowH, it.h);
    }
    // Closes the last row with room for its labels. A section without items still takes up 26 + 22
    // + 24 = 72 pixels.
    y += rowH + LabelHeight + 2 * Gap;
  }
  return y;
}

// Needs the positions set by Layout and a canvas of the height it answered.
void Draw(Canvas& c, const std::vector<Section>& sections) {
  c.Fill(0, 0, c.w, c.h, 24, 24, 28);
  for (const Section& s : sections) {
    if (s.items.empty()) continue;
    c.Text(Gap, s.items.front().y - LabelHeight - 4, s.title, 235);
    for (const Item& it : s.items) {
      for (int y = 0; y < it.h; ++y)
        for (int x = 0; x < it.w; ++x) {
          uint8_t i = it.pixels[static_cast<size_t>(y) * it.w + x];
          if (it.transparent && i == 0) {
            // Squares of 8 pixels in two greys, counted from the item's own corner.
            uint8_t g = ((x >> 3) + (y >> 3)) & 1 ? 60 : 44;
            c.Put(it.x + x, it.y + y, g, g, g);
            continue;
          }
          c.Put(it.x + x, it.y + y, Expand6(it.palette.bytes[3 * i]), Expand6(it.palette.bytes[3 * i + 1]),
                Expand6(it.palette.bytes[3 * i + 2]));
        }
      // The item's width is passed as the limit, so a long label is drawn small instead of running
      // into its neighbour.
      c.Text(it.x, it.y + it.h + 5, it.label, 190, it.w);
    }
  }
}

}  // namespace

// Sets up the demo's memory, graphics and 3D engine, opens the archive, gathers the sections and
// writes the sheet. Status 1 can also mean that a sheet was written with some items left out.
int SheetCommand(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: tarvedat sheet DAT OUT.png\n");
    return 2;
  }
  // Set ahead of InitGraphics, whose failure is reported as a lack of memory.
  SetMemoryBudget(DefaultMemoryBudget * 4);
  PrepareGraphics();
  if (!InitGraphics(3)) {
    std::fprintf(stderr, "tarvedat: not enough memory for the drawing buffers\n");
    return 1;
  }
  InitEngine3D();
  if (!OpenArchive(args[0])) {
    std::fprintf(stderr, "tarvedat: cannot open %s: %s\n", Printable(args[0]).c_str(), ArchiveOpenProblem().c_str());
    CloseGraphics();
    return 1;
  }
  Loaded loaded;
  std::vector<Section> sections;
  // The order of these calls is the order of the sections on the sheet.
  sections.push_back(Pictures(loaded));
  sections.push_back(Sprites(loaded));
  sections.push_back(Textures(loaded));
  sections.push_back(Palettes(loaded));
  sections.push_back(Objects(loaded));
  // Everything can be closed here because the items own their pixels and palettes. Objects copies
  // out of DrawTarget, so it has to run before CloseGraphics.
  CloseArchive();
  CloseGraphics();
  Canvas canvas;
  // Layout both places the items and gives the height, so it runs before Draw.
  canvas.Resize(SheetWidth, Layout(sections));
  Draw(canvas, sections);
  std::string error;
  if (!WriteRgbPng(args[1], canvas.rgb.data(), canvas.w, canvas.h, &error)) {
    std::fprintf(stderr, "tarvedat: %s\n", Printable(error).c_str());  // names the file
    return 1;
  }
  // Checked after the PNG is written, so a damaged entry still leaves a sheet of all that could be
  // loaded.
  if (!loaded.error.empty()) {
    std::fprintf(stderr, "tarvedat: %s; the sheet shows the rest\n", Printable(loaded.error).c_str());
    return 1;
  }
  return 0;
}
