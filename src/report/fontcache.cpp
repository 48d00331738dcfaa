#include "report/fontcache.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "base/errors.h"
#include "base/paths.h"
#include "base/platform.h"
#include "base/settings.h"
#include "base/text.h"

namespace dosber {
namespace {

constexpr float mm_per_pt = 25.4f / 72.0f;

constexpr const char* fontbases[ftip_end + 1] = {"",
                                                 "dejavusans",
                                                 "dejavusans-bold",
                                                 "dejavusans-oblique",
                                                 "dejavusanscondensed",
                                                 "dejavusanscondensed-bold",
                                                 "dejavusanscondensed-oblique",
                                                 ""};

int facetype(int type) { return type <= ftip_begin || type >= ftip_end ? int(ftip_dscn) : type; }

// A FreeType face made from the font file's bytes, read through the
// platform (the file's name in UTF-8 on every system), with those bytes.
struct loadedface {
  FT_Face face = nullptr;
  std::vector<unsigned char> bytes;
  ~loadedface() {
    if (face) FT_Done_Face(face);
  }
};

std::unique_ptr<loadedface> loadface(FT_Library library, const std::string& path) {
  std::ifstream in(fspath(path), std::ios::binary);
  if (!in) return nullptr;
  auto f = std::make_unique<loadedface>();
  f->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (f->bytes.empty() ||
      FT_New_Memory_Face(library, f->bytes.data(), static_cast<FT_Long>(f->bytes.size()), 0, &f->face) != 0) {
    f->face = nullptr;
    return nullptr;
  }
  return f;
}

// One FreeType face per font type for the whole run: cairo keeps its own
// references to the faces, so they must outlive every document. Documents
// are laid out on the window's thread and on the threads of bulk work, so
// every look into the cache is under its lock, and a scaled font handed out
// is referenced until its user is done with it (a changed font folder
// replaces the cache's own); cairo locks the faces themselves while it uses
// them.
struct cache {
  std::mutex lock;
  FT_Library library = nullptr;
  cairo_font_face_t* face[ftip_end + 1] = {};
  std::string path[ftip_end + 1];
  std::map<std::pair<int, int>, cairo_scaled_font_t*> scaled;
  cairo_font_options_t* options = nullptr;

  cache() {
    if (FT_Init_FreeType(&library) != 0) throw failure("A betűkezelő (FreeType) nem indítható el");
    options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  }

  cairo_font_face_t* facefor(int type) {
    type = facetype(type);
    std::string file = joinpath(fontfolder(), std::string(fontbases[type]) + ".ttf");
    if (face[type] && path[type] == file) return face[type];
    auto real = resolvepath(file);
    std::unique_ptr<loadedface> ft = real ? loadface(library, *real) : nullptr;
    if (!ft) throw failure("A betűkészlet nem található: " + file);
    static const cairo_user_data_key_t key{};
    cairo_font_face_t* cf = cairo_ft_font_face_create_for_ft_face(ft->face, 0);
    // The FreeType face lives as long as cairo's face, which owns it from here.
    cairo_font_face_set_user_data(cf, &key, ft.release(),
                                  [](void* f) { std::unique_ptr<loadedface>(static_cast<loadedface*>(f)); });
    for (auto it = scaled.begin(); it != scaled.end();) {
      if (it->first.first == type) {
        cairo_scaled_font_destroy(it->second);
        it = scaled.erase(it);
      } else {
        ++it;
      }
    }
    if (face[type]) cairo_font_face_destroy(face[type]);
    face[type] = cf;
    path[type] = file;
    return cf;
  }

  cairo_scaled_font_t* scaledfor(int type, int size) {
    cairo_font_face_t* f = facefor(type);
    auto key = std::make_pair(facetype(type), size);
    auto it = scaled.find(key);
    if (it != scaled.end()) return it->second;
    cairo_matrix_t fm, ctm;
    cairo_matrix_init_scale(&fm, size, size);
    cairo_matrix_init_identity(&ctm);
    cairo_scaled_font_t* s = cairo_scaled_font_create(f, &fm, &ctm, options);
    scaled[key] = s;
    return s;
  }
};

cache& fonts() {
  static cache c;
  return c;
}

}  // namespace

std::string fontfolderof(std::string_view programfolder) { return shippedpath(programfolder, "fonts", isfolder); }

std::string fontfolder() {
  // DOSBER_FONTS names another font folder (tests of a missing font file).
  if (std::string f = environment("DOSBER_FONTS"); !f.empty()) return f;
  // Asked for every text measured: the folder is looked for once.
  static const std::string folder = fontfolderof(programfolder());
  return folder;
}

_cairo_font_face* fontface(int type) {
  cache& c = fonts();
  std::lock_guard<std::mutex> guard(c.lock);
  return c.facefor(type);
}

const _cairo_font_options* fontoptions() { return fonts().options; }

namespace {

// The scaled font of a type and size, looked up under the cache's lock and
// referenced for the caller.
struct scaledfont {
  cairo_scaled_font_t* font;
  scaledfont(int type, int size) {
    cache& c = fonts();
    std::lock_guard<std::mutex> guard(c.lock);
    font = cairo_scaled_font_reference(c.scaledfor(type, size));
  }
  ~scaledfont() { cairo_scaled_font_destroy(font); }
  scaledfont(const scaledfont&) = delete;
  scaledfont& operator=(const scaledfont&) = delete;
};

}  // namespace

extent measuretext(std::string_view text, int type, int size) {
  if (text.empty()) return {};
  cairo_text_extents_t te;
  std::string s = validutf8(text);
  scaledfont font(type, size);
  cairo_scaled_font_text_extents(font.font, s.c_str(), &te);
  return {static_cast<float>(te.x_advance) * mm_per_pt, static_cast<float>(te.height) * mm_per_pt};
}

float linebox(int type, int size) {
  cairo_font_extents_t fe;
  scaledfont font(type, size);
  cairo_scaled_font_extents(font.font, &fe);
  return static_cast<float>(fe.ascent + fe.descent) * mm_per_pt;
}

}  // namespace dosber
