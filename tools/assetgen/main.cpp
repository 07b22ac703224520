// assetgen: writes the placeholder asset pack described by assets/manifest and
// assets/skeletons.json. The output depends only on those files, the font and this program:
// nothing reads the clock or an unseeded random source, and everything is written in a fixed
// order, so two runs give the same bytes.
//
// usage: assetgen --manifest FILE --skeletons FILE --font FILE --out DIR
//                 [--contact-sheet FILE] [--skeleton-sheet FILE] [--kinds KIND,...] [--jobs N]
//                 [--icons DIR]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "ContactSheet.h"
#include "Icon.h"
#include "Manifest.h"
#include "Particles.h"
#include "Picture.h"
#include "Skeletons.h"
#include "Sound.h"
#include "Text.h"

namespace fs = std::filesystem;
using namespace assetgen;

namespace {

// Written into the pack so that a later run knows the folder is its own to replace.
constexpr const char* kMarker = ".assetgen";
// Passed both to the jobs that shrink pictures and to the contact sheet's layout, so a thumbnail
// made in a job already fits its cell there.
constexpr int kSheetCell = 150;
constexpr int kSheetColumns = 20;
constexpr int kPreviewCell = 150;
// The pack's JPEG pictures: flat placeholder colours and text keep well at this quality.
constexpr int kJpegQuality = 92;

// Filled by parseOptions. An empty path for the two sheets or the icons means that output is
// skipped, while the first four paths are required.
struct Options {
    std::string manifest, skeletons, font, out, contactSheet, skeletonSheet;
    std::string icons;  // the program's icons, apart from the pack
    std::set<std::string> kinds;  // empty: every kind
    // Zero means --jobs was not given, and main then picks the count from the hardware. The parser
    // raises a given value to at least 1, so "-3", or text that atoi reads as 0, gives one thread
    // and cannot be mistaken for the default.
    unsigned jobs = 0;
};

const char* kUsage =
    "usage: assetgen --manifest FILE --skeletons FILE --font FILE --out DIR\n"
    "                [--contact-sheet FILE] [--skeleton-sheet FILE] [--kinds KIND,...] [--jobs N]\n"
    "                [--icons DIR]   (the program's icon: DIR/nursery-SIZE.png and DIR/nursery.svg)\n";

// Options are read as name and value pairs, left to right. A repeated path or --jobs replaces the
// earlier value, while repeated --kinds lists add up in one set.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes a value, so this test comes before the name is looked at: any last
        // argument without a partner is reported as needing a value, even an unknown one.
        if (i + 1 >= argc) {
            error = arg + " needs a value";
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--manifest") o.manifest = value;
        else if (arg == "--skeletons") o.skeletons = value;
        else if (arg == "--font") o.font = value;
        else if (arg == "--out") o.out = value;
        else if (arg == "--contact-sheet") o.contactSheet = value;
        else if (arg == "--skeleton-sheet") o.skeletonSheet = value;
        else if (arg == "--icons") o.icons = value;
        else if (arg == "--jobs") o.jobs = unsigned(std::max(1, std::atoi(value.c_str())));
        else if (arg == "--kinds") {
            std::stringstream list(value);
            for (std::string kind; std::getline(list, kind, ',');) {
                if (!isKnownKind(kind)) {
                    error = "unknown kind " + kind;
                    return false;
                }
                o.kinds.insert(kind);
            }
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    if (o.manifest.empty() || o.skeletons.empty() || o.font.empty() || o.out.empty()) {
        error = "--manifest, --skeletons, --font and --out are required";
        return false;
    }
    return true;
}

// Binary mode keeps the bytes as they are on disk, which the font needs. An empty file gives true
// and an empty string: inserting nothing sets the fail bit on the string stream, not on the file
// stream that is tested at the end.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return bool(in) || in.eof();
}

bool writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    // Small files may still sit in the stream's buffer after write, so the flush has to come
    // before the verdict. A file that could not be opened also ends up here: its stream is already
    // failed, the write does nothing and the result is false.
    return bool(out.flush());
}

// What the jobs hand back: the files they wrote, pictures for the sheets, and any error.
struct Results {
    // Guards the containers below while the jobs run. It is not recursive, so fail must not be
    // called by code that already holds it.
    std::mutex mutex;
    std::vector<std::string> errors;
    // Ordered maps make the later loops run in name order, whichever thread finished first.
    std::map<std::string, uint64_t> written;             // name -> bytes
    std::map<std::string, engine::Image> thumbnails;     // pictures and atlas pages
    std::map<std::string, engine::Image> particlePreviews;
    std::map<std::string, std::vector<PreviewRow>> previews;  // by skeleton file

    // Returns nothing, which lets a job record its error and leave in one statement, as in "return
    // ctx.results.fail(...)".
    void fail(const std::string& name, const std::string& why) {
        std::lock_guard lock(mutex);
        errors.push_back(name + ": " + why);
    }
};

// One instance is shared by all the workers. The folder and wantPreviews are set before the
// threads start and are just read after that; results is the part that changes, under its own
// mutex.
struct Context {
    fs::path dir;
    Results results;
    bool wantPreviews = false;

    bool write(const std::string& name, const std::string& bytes) {
        // The disk write happens before the lock is taken, so threads can write different files at
        // the same time. On failure the error is already recorded here, and callers just return
        // without reporting it again.
        if (!writeFile(dir / name, bytes)) {
            results.fail(name, "cannot be written in " + dir.string());
            return false;
        }
        std::lock_guard lock(results.mutex);
        results.written[name] = bytes.size();
        return true;
    }
};

using Job = std::function<void(Context&, TextPainter&)>;

// The returned job keeps a reference to the row, not a copy. The vector that holds the rows must
// therefore stay alive and unchanged until runJobs returns; main keeps it until the program ends.
// The other job makers below capture their arguments the same way.
Job pictureJob(const ManifestRow& row) {
    return [&row](Context& ctx, TextPainter& text) {
        PictureDesign design;
        std::string error;
        engine::Image image;
        if (!pictureFromRow(row, design, error) || !drawPicture(design, text, image, error)) return ctx.results.fail(row.name, error);
        // A ".jpg" name holds an opaque JPEG picture: what shows through elsewhere is made white.
        const bool jpeg = row.name.size() > 4 && row.name.substr(row.name.size() - 4) == ".jpg";
        if (jpeg) {
            for (size_t i = 0; i < image.pixels.size(); i += 4) {
                // The sum treats the stored colour as already multiplied by its alpha, so adding
                // the missing share of 255 lays the pixel over white. With alpha 128 and a channel
                // of 64, keep is 127 and the result 191; with alpha 0 and colour 0 it becomes 255.
                // A channel larger than its alpha would wrap round in the cast.
                const unsigned keep = 255 - image.pixels[i + 3];
                for (size_t c = 0; c < 3; ++c) image.pixels[i + c] = uint8_t(image.pixels[i + c] + keep);
                image.pixels[i + 3] = 255;
            }
        }
        const auto bytes = jpeg ? engine::encodeJpeg(image, {kJpegQuality}) : engine::encodePng(image);
        if (!bytes) return ctx.results.fail(row.name, jpeg ? "the JPEG encoder failed" : "the PNG encoder failed");
        if (!ctx.write(row.name, *bytes)) return;
        // Shrunk before the lock is taken, so other jobs wait just for the move into the map. The
        // full-size picture is dropped when the job ends; for a JPEG the thumbnail shows the
        // whitened pixels.
        engine::Image thumb = shrinkToFit(image, kSheetCell, kSheetCell);
        std::lock_guard lock(ctx.results.mutex);
        ctx.results.thumbnails[row.name] = std::move(thumb);
    };
}

Job particleJob(const ManifestRow& row) {
    return [&row](Context& ctx, TextPainter&) {
        std::string plist, error;
        engine::Image preview;
        if (!buildParticlePlist(row, plist, preview, error)) return ctx.results.fail(row.name, error);
        if (!ctx.write(row.name, plist)) return;
        std::lock_guard lock(ctx.results.mutex);
        ctx.results.particlePreviews[row.name] = std::move(preview);
    };
}

Job soundJob(const ManifestRow& row) {
    return [&row](Context& ctx, TextPainter&) {
        std::vector<float> samples;
        std::string mp3, error;
        if (!synthesize(row, samples, error) || !encodeMp3(samples, mp3, error)) return ctx.results.fail(row.name, error);
        ctx.write(row.name, mp3);
    };
}

// The pack's font file is a byte for byte copy of the font given on the command line, which is
// also the one the painters draw with.
Job fontJob(const ManifestRow& row, const std::string& font) {
    return [&row, &font](Context& ctx, TextPainter&) { ctx.write(row.name, font); };
}

Job skeletonJob(const SkeletonDesign& design) {
    return [&design](Context& ctx, TextPainter& text) {
        SkeletonFiles files;
        std::string error;
        if (!buildSkeleton(design, text, files, error)) return ctx.results.fail(design.file, error);
        // The three files belong together, and the chain stops at the first that fails. The error
        // then fails the whole run, so a partial trio does not reach the finished pack.
        if (!ctx.write(design.file, files.json) || !ctx.write(design.atlas, files.atlas) || !ctx.write(design.page, files.page)) return;
        std::vector<PreviewRow> rows;
        // Previews are rendered when a skeleton sheet was asked for. Otherwise rows stays empty
        // and an empty list is stored for this skeleton.
        if (ctx.wantPreviews && !renderPreviews(design, files, kPreviewCell, rows, error)) return ctx.results.fail(design.file, error);
        engine::Image thumb = shrinkToFit(files.pageImage, kSheetCell, kSheetCell);
        std::lock_guard lock(ctx.results.mutex);
        ctx.results.thumbnails[design.page] = std::move(thumb);
        ctx.results.previews[design.file] = std::move(rows);
    };
}

// Each skeleton of skeletons.json has its three manifest rows, with the page's size, and the
// manifest lists no skeleton, atlas or page that skeletons.json lacks.
bool crossCheck(const std::vector<ManifestRow>& rows, const std::vector<SkeletonDesign>& skeletons, std::string& error) {
    // Points into rows, so the vector must not change while the map is in use.
    std::map<std::string, const ManifestRow*> byName;
    for (const ManifestRow& r : rows) byName[r.name] = &r;
    std::set<std::string> covered;
    for (const SkeletonDesign& s : skeletons) {
        const std::pair<const std::string*, const char*> files[] = {{&s.file, "skeleton"}, {&s.atlas, "atlas"}, {&s.page, "atlaspage"}};
        for (const auto& [name, kind] : files) {
            const auto it = byName.find(*name);
            if (it == byName.end() || it->second->kind != kind) {
                error = "skeletons.json names " + *name + ", which the manifest lacks as a " + kind;
                return false;
            }
            covered.insert(*name);
        }
        // The loop above has just proved that this name exists, so the lookup finds a real row and
        // cannot insert a null pointer.
        const ManifestRow& page = *byName[s.page];
        if (page.width != s.pageWidth || page.height != s.pageHeight) {
            error = s.page + ": the manifest's size differs from skeletons.json's page_size";
            return false;
        }
    }
    // The reverse direction: the loop above starts from the designs and would not notice a
    // manifest row that no design claims.
    for (const ManifestRow& r : rows) {
        if ((r.kind == "skeleton" || r.kind == "atlas" || r.kind == "atlaspage") && !covered.count(r.name)) {
            error = r.name + " is in the manifest but not in skeletons.json";
            return false;
        }
    }
    return true;
}

// Runs the jobs on `threads` threads, each with its own text painter.
void runJobs(const std::vector<Job>& jobs, unsigned threads, Context& ctx, const std::string& font) {
    // Shared by all the workers and hands out each index once. With 3 jobs and 2 threads, indices
    // 0, 1 and 2 are run in whatever order the threads get to them; the threads then draw 3 and 4
    // and stop.
    std::atomic<size_t> next{0};
    // Every painter reads its face from these bytes, so they are declared before the threads and
    // outlive them: the joins below come before this function returns.
    const std::vector<uint8_t> fontBytes(font.begin(), font.end());
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            TextPainter text(fontBytes);
            for (size_t i = next++; i < jobs.size(); i = next++) jobs[i](ctx, text);
        });
    }
    for (std::thread& t : pool) t.join();
}

// Replaces `out` with the freshly written `partial` folder. A folder that exists and is not
// empty is only replaced when an earlier run marked it as a pack.
bool replaceFolder(const fs::path& partial, const fs::path& out, std::string& error) {
    std::error_code ec;
    if (fs::exists(out)) {
        // An empty folder is accepted without the marker, since nothing in it can be lost. A plain
        // file, or a folder with contents but no marker, is refused before anything is moved.
        if (!fs::is_directory(out) || (!fs::is_empty(out) && !fs::exists(out / kMarker))) {
            error = out.string() + " exists and is not a pack written by assetgen; not replacing it";
            return false;
        }
        const fs::path old = out.string() + ".old";
        // Clears what an interrupted run may have left under this name, because a directory cannot
        // be renamed onto one that has contents.
        fs::remove_all(old, ec);
        fs::rename(out, old, ec);
        if (ec) {
            error = "cannot move " + out.string() + " aside: " + ec.message();
            return false;
        }
        fs::rename(partial, out, ec);
        fs::remove_all(old);
    } else {
        fs::create_directories(out.parent_path(), ec);
        fs::rename(partial, out, ec);
    }
    if (ec) {
        error = "cannot move the pack to " + out.string() + ": " + ec.message();
        return false;
    }
    return true;
}

// The icon at every size and as SVG, each written whole or not at all (a build stopped half-way
// leaves no cut file for the install to pick up).
bool writeIcons(const fs::path& dir, std::string& error) {
    std::error_code ec;
    // The error code is not tested here: if the folder could not be made, the first put fails to
    // write into it and reports that.
    fs::create_directories(dir, ec);
    auto put = [&](const std::string& name, const std::string& bytes) {
        const fs::path partial = dir / (name + ".partial");
        // The comma expression runs the rename and then yields its error code, and it is reached
        // once the partial file has been written in full. The final name therefore appears through
        // the rename alone.
        if (!writeFile(partial, bytes) || (fs::rename(partial, dir / name, ec), ec)) {
            error = "cannot write " + (dir / name).string();
            return false;
        }
        return true;
    };
    for (const int size : kIconSizes) {
        const auto png = engine::encodePng(drawIcon(size));
        if (!png) {
            error = "the PNG encoder failed on the icon";
            return false;
        }
        if (!put("nursery-" + std::to_string(size) + ".png", *png)) return false;
    }
    return put("nursery.svg", iconSvg());
}

bool writeSheets(const Options& o, const std::vector<ManifestRow>& rows, const std::vector<SkeletonDesign>& skeletons,
                 Results& results, const std::string& font, std::string& error) {
    const std::vector<uint8_t> fontBytes(font.begin(), font.end());
    TextPainter text(fontBytes);
    if (!o.contactSheet.empty()) {
        std::vector<SheetSection> sections;
        for (const ManifestRow& r : rows) {
            const engine::Image* shown = nullptr;
            // Pictures and atlas pages are found here and particles on the next line. Rows with
            // neither, such as sounds and fonts, are skipped, as are kinds left out by --kinds.
            if (const auto it = results.thumbnails.find(r.name); it != results.thumbnails.end()) shown = &it->second;
            if (const auto it = results.particlePreviews.find(r.name); it != results.particlePreviews.end()) shown = &it->second;
            if (!shown) continue;
            const std::string title = r.kind == "particle" ? "particle textures" : r.kind;
            // A section starts when the title differs from that of the last row shown, so manifest
            // order decides the grouping. Skipped rows do not split a section: picture rows of one
            // kind with a sound between them stay together, but another shown kind between them
            // gives two sections with the same title.
            if (sections.empty() || sections.back().title != title) sections.push_back({title, {}});
            // The caption gives the manifest's width and height, not the size of the shrunken
            // thumbnail.
            sections.back().entries.push_back({r.name + " " + std::to_string(r.width) + "x" + std::to_string(r.height), *shown});
        }
        if (!writeSheet(sections, kSheetCell, kSheetColumns, text, o.contactSheet, error)) return false;
    }
    if (!o.skeletonSheet.empty()) {
        // Two animations a row, each as its poses in time order.
        std::vector<SheetSection> sections;
        for (const SkeletonDesign& s : skeletons) {
            const auto it = results.previews.find(s.file);
            if (it == results.previews.end()) continue;
            SheetSection section{s.file + ": each animation at " + std::to_string(kPosesPerAnimation) + " moments of its length", {}};
            for (const PreviewRow& row : it->second) {
                // An animation with fewer poses is filled up with blank entries, so each one takes
                // exactly kPosesPerAnimation cells. The sheet is twice that many columns wide, and
                // without the filling every later animation would slide out of its half of the
                // row.
                for (size_t k = 0; k < size_t(kPosesPerAnimation); ++k) {
                    SheetEntry e;
                    if (k < row.poses.size()) {
                        e.picture = row.poses[k];
                        e.caption = row.captions[k];
                    }
                    section.entries.push_back(std::move(e));
                }
            }
            sections.push_back(std::move(section));
        }
        if (!writeSheet(sections, kPreviewCell, 2 * kPosesPerAnimation, text, o.skeletonSheet, error)) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const auto started = std::chrono::steady_clock::now();  // for the summary line only
    Options o;
    std::string error;
    if (!parseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "assetgen: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    std::string manifestText, skeletonText, font;
    if (!readFile(o.manifest, manifestText)) error = "cannot read " + o.manifest;
    else if (!readFile(o.skeletons, skeletonText)) error = "cannot read " + o.skeletons;
    else if (!readFile(o.font, font)) error = "cannot read the font " + o.font;
    // The error string doubles as the failure flag here: successful parsing leaves it empty, and
    // the chain above stops at the first file that cannot be read.
    if (!error.empty()) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    {
        const std::vector<uint8_t> bytes(font.begin(), font.end());
        // Tested once with a throwaway painter before any thread starts, since the workers build
        // theirs from the same bytes without checking ok. The bytes need a name of their own
        // because the painter reads from them.
        if (!TextPainter(bytes).ok()) {
            std::fprintf(stderr, "assetgen: %s is not a font FreeType can read\n", o.font.c_str());
            return 1;
        }
    }
    auto rows = parseManifest(manifestText, error);
    // Skipped when the manifest failed to parse, so the manifest's own message is the one printed.
    // The cross-check that follows covers both files in full, even when --kinds narrows the run.
    auto skeletons = rows ? parseSkeletonDesigns(skeletonText, error) : std::nullopt;
    if (!rows || !skeletons || !crossCheck(*rows, *skeletons, error)) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }

    auto wanted = [&](const std::string& kind) { return o.kinds.empty() || o.kinds.count(kind) != 0; };
    std::vector<Job> jobs;
    std::set<std::string> expected;
    // The skeletons first: their pages are the largest pictures, so they start early.
    for (const SkeletonDesign& s : *skeletons) {
        // One job writes a skeleton's three files, so asking for any of these kinds produces all
        // three.
        if (!wanted("skeleton") && !wanted("atlas") && !wanted("atlaspage")) break;
        jobs.push_back(skeletonJob(s));
        expected.insert({s.file, s.atlas, s.page});
    }
    for (const ManifestRow& r : *rows) {
        // Rows of the three skeleton kinds are left out because the jobs queued above already
        // write those files.
        if (!wanted(r.kind) || r.kind == "skeleton" || r.kind == "atlas" || r.kind == "atlaspage") continue;
        if (isPictureKind(r.kind)) jobs.push_back(pictureJob(r));
        else if (r.kind == "particle") jobs.push_back(particleJob(r));
        else if (r.kind == "sound" || r.kind == "music") jobs.push_back(soundJob(r));
        else if (r.kind == "font") jobs.push_back(fontJob(r, font));
        // Added whether or not a branch above queued a job, so a kind that no branch handles shows
        // up after the run as a file that was not written.
        expected.insert(r.name);
    }

    const fs::path out = fs::absolute(o.out).lexically_normal();
    const fs::path partial = out.string() + ".partial";
    std::error_code ec;
    // create_directories returns false for a folder that already exists, so leftovers of an
    // interrupted run have to go first.
    fs::remove_all(partial, ec);
    if (!fs::create_directories(partial, ec) || !writeFile(partial / kMarker, "placeholder asset pack written by assetgen\n")) {
        std::fprintf(stderr, "assetgen: cannot create %s\n", partial.c_str());
        return 1;
    }
    Context ctx;
    ctx.dir = partial;
    ctx.wantPreviews = !o.skeletonSheet.empty();
    // hardware_concurrency may return 0 when the count is unknown, which the outer max turns into
    // 1. A machine with 32 hardware threads gets 16; a count given with --jobs is not capped.
    const unsigned threads = o.jobs ? o.jobs : std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
    runJobs(jobs, threads, ctx, font);

    // The workers have been joined by now, so the results are read without the mutex from here on.
    Results& results = ctx.results;
    for (const std::string& name : expected) {
        // A missing file is reported when no job has failed, as a failure would already explain
        // it. The first entry makes the list non-empty, so at most one name is added.
        if (!results.written.count(name) && results.errors.empty()) results.errors.push_back(name + ": was not written");
    }
    if (!results.errors.empty()) {
        // Errors arrive in the order the threads met them; sorting makes the printed list
        // independent of that.
        std::sort(results.errors.begin(), results.errors.end());
        for (const std::string& e : results.errors) std::fprintf(stderr, "assetgen: %s\n", e.c_str());
        // Nothing has touched the output folder yet, so after a failed job the previous pack is
        // still in place.
        fs::remove_all(partial, ec);
        return 1;
    }
    // The steps run left to right and stop at the first failure. The pack is moved into place
    // before the sheets and icons are written, so a failure in those ends with status 1 but leaves
    // the new pack installed.
    if (!replaceFolder(partial, out, error) || !writeSheets(o, *rows, *skeletons, results, font, error) ||
        (!o.icons.empty() && !writeIcons(o.icons, error))) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    uint64_t bytes = 0;
    // Counts the pack's files that jobs wrote; the marker, sheets and icons are not included. A
    // megabyte is a million bytes here, so 2,500,000 bytes print as 2.5 MB.
    for (const auto& [name, size] : results.written) bytes += size;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("assetgen: %zu files, %.1f MB, in %s (%.1f s)\n", results.written.size(), bytes / 1e6, out.c_str(), seconds);
    return 0;
}
