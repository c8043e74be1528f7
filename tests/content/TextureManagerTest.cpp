/*
 * Tests the picture loader over a loopback HTTP server, and its decoders directly on bytes built
 * in memory. The loader tests ask for a URL, step engine frames until the callback is heard, and
 * compare what the callback got, what the widget shows and how many requests the server saw;
 * answers expected at once are checked without stepping. The format tests need no engine or
 * server: they hand whole, cut and forged files to the decoder and expect known pixels or a
 * refusal. Generated pictures come from fixed seeds or colours, so the expected pixels can be
 * worked out again.
 */
#include "content/TextureManager.h"
#include "content/JPEGDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <jpeglib.h>

#include <string>
#include <vector>

#include "../support/FramesUntil.h"
#include "../data/TempResources.h"
#include "../support/PngWriter.h"
#include "app/core/UtilityResources.h"
#include "engine/Engine.h"
#include "engine/Resources.h"
#include "engine/SceneObject.h"
#include "engine/widgets/RawImage.h"
#include "http_server/LoopbackHttpServer.h"
#include "platform/WebRequest.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using loopback::HttpServer;

std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The same size and seed give the same RGBA bytes, so a test recreates the expected pixels by
// calling SamplePixels with width * height * 4 and that seed. PNG loses nothing, which allows an
// exact comparison.
Bytes Png(int width, int height, std::uint32_t seed) {
    return test_support::WritePng({.width = width, .height = height},
                                  test_support::SamplePixels(static_cast<std::size_t>(width) * height * 4, seed));
}

// Encodes a picture of one colour in memory; progressive spreads the data over several scans. The
// libjpeg calls depend on their order: the input format is set before the defaults, and quality
// and progression adjust what the defaults wrote.
Bytes Jpeg(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b, bool progressive = false) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // With a null buffer and a size of 0, jpeg_mem_dest allocates the output itself.
    // jpeg_destroy_compress does not release that buffer, so it is copied and then freed here.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    if (progressive) jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) {
        row[x * 3] = r;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = b;
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing flushes the last bytes and sets out and size to their final values, so the copy
    // must come after it.
    jpeg_finish_compress(&info);
    Bytes bytes(out, out + size);
    jpeg_destroy_compress(&info);
    std::free(out);
    return bytes;
}

// A load for no widget at all; the type picks the sprite form of the loader.
engine::Image* const kNoImage = nullptr;

class TextureManagerTest : public ::testing::Test {
protected:
    engine::Image& NewWidget(const std::string& name) {
        return engine::SceneObject::Create(name).AddComponent<engine::Image>();
    }
    void Serve(const std::string& path, const Bytes& bytes) {
        server_.SetAnswer(path, {.body = AsText(bytes), .contentType = "image/png"});
    }
    bool FramesUntil(const std::function<bool()>& condition) { return test_support::FramesUntil(engine_, condition); }
    static TextureManager& Loader() { return TextureManager::Get(); }

    engine::Engine engine_;
    HttpServer server_;
    const engine::Sprite loading_{std::string("loading")};
    const engine::Sprite fail_{std::string("fail")};
};

TEST_F(TextureManagerTest, TwoWidgetsAskingForOneUrlShareOneDownloadAndHearInAskingOrder) {
    Serve("/face.png", Png(8, 4, 1));
    engine::Image& first = NewWidget("first");
    engine::Image& second = NewWidget("second");
    std::vector<std::string> heard;
    // Of the two flags, the first asks for a centred square and the second for keeping the result
    // in the cache. Both are off here, so the single request below comes from joining a download
    // under way, not from the cache.
    Loader().LoadImage(server_.Url("/face.png"), &first, false, false, loading_, fail_,
                       [&](const engine::Sprite&) { heard.push_back("first"); });
    Loader().LoadImage(server_.Url("/face.png"), &second, false, false, loading_, fail_,
                       [&](const engine::Sprite&) { heard.push_back("second"); });
    EXPECT_EQ(first.sprite, loading_);
    ASSERT_TRUE(FramesUntil([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(server_.Requests().size(), 1u);
    ASSERT_NE(first.sprite.texture, nullptr);
    EXPECT_EQ(first.sprite.texture, second.sprite.texture);
    EXPECT_EQ(first.sprite.texture->Width(), 8);
    EXPECT_EQ(first.sprite.texture->Pixels(), test_support::SamplePixels(8 * 4 * 4, 1));
}

TEST_F(TextureManagerTest, ARawImageIsFilledWithTexturesAndItsFailureHasNoDefault) {
    Serve("/face.png", Png(8, 4, 1));
    engine::RawImage& raw = engine::SceneObject::Create("raw").AddComponent<engine::RawImage>();
    const auto loading = std::make_shared<engine::Texture>(1, 1, engine::PixelFormat::RGBA32, Bytes(4, 9));
    std::vector<engine::TexturePtr> heard;
    Loader().LoadImage(server_.Url("/face.png"), &raw, false, true, loading, {},
                       [&](const engine::TexturePtr& texture) { heard.push_back(texture); });
    EXPECT_EQ(raw.texture(), loading);
    ASSERT_TRUE(FramesUntil([&] { return heard.size() == 1; }));
    ASSERT_NE(raw.texture(), nullptr);
    EXPECT_EQ(raw.texture()->Width(), 8);
    EXPECT_EQ(raw.sprite.texture, raw.texture()) << "it draws as an image of that texture";

    // Cached: at once, the same texture.
    Loader().LoadImage(server_.Url("/face.png"), &raw, false, true, {}, {},
                       [&](const engine::TexturePtr& texture) { heard.push_back(texture); });
    // No frame is stepped between the call and this check, so a cached picture must reach the
    // callback before LoadImage returns.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1], heard[0]);

    // An empty URL and a failed download both give the fail texture, none by default.
    Loader().LoadImage("", &raw, false, false, loading, {}, [&](const engine::TexturePtr& t) { heard.push_back(t); });
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[2], nullptr);
    EXPECT_EQ(raw.texture(), nullptr);
    Loader().LoadImage(server_.Url("/missing.png"), &raw, false, false, {}, loading,
                       [&](const engine::TexturePtr& t) { heard.push_back(t); });
    ASSERT_TRUE(FramesUntil([&] { return heard.size() == 4; }));
    EXPECT_EQ(heard[3], loading);
    EXPECT_EQ(raw.texture(), loading);
}

TEST_F(TextureManagerTest, ARawImageGetsTheDecodedPixelsOfABuiltInPicture) {
    const BuiltInResources builtIn;
    // The resource name has no extension and the URL below ends in .png, yet both must lead to the
    // same picture. Decoding the bytes here gives a reference that does not pass through
    // LoadImage.
    const engine::TexturePtr reference = TextureManager::Decode(*engine::Resources::LoadBytes("Images/UI/Panel"), false);
    ASSERT_NE(reference, nullptr);
    engine::RawImage& raw = engine::SceneObject::Create("raw").AddComponent<engine::RawImage>();
    engine::TexturePtr heard;
    TextureManagerUtility::LoadImage(raw, "res://Images/UI/Panel.png", false, false, {}, {},
                                     [&](const engine::TexturePtr& texture) { heard = texture; });
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(heard->Pixels(), reference->Pixels());
    EXPECT_EQ(raw.texture(), heard);
}

TEST_F(TextureManagerTest, AResultForAUrlTheWidgetNoLongerWantsIsDropped) {
    Serve("/a.png", Png(2, 2, 1));
    Serve("/b.png", Png(3, 3, 2));
    engine::Image& widget = NewWidget("widget");
    int heardA = 0;
    int heardB = 0;
    Loader().LoadImage(server_.Url("/a.png"), &widget, false, false, {}, fail_, [&](const engine::Sprite&) { ++heardA; });
    Loader().LoadImage(server_.Url("/b.png"), &widget, false, false, {}, fail_, [&](const engine::Sprite&) { ++heardB; });
    // Waiting for both requests makes sure that A was really asked for. The extra frames then let
    // its answer arrive, so a heardA of 0 means dropped and not merely late.
    ASSERT_TRUE(FramesUntil([&] { return heardB == 1 && server_.Requests().size() == 2; }));
    // Give A's answer every chance to arrive.
    for (int frame = 0; frame < 10; ++frame) engine_.Step(1.0f / 60);
    EXPECT_EQ(heardA, 0);
    ASSERT_NE(widget.sprite.texture, nullptr);
    EXPECT_EQ(widget.sprite.texture->Width(), 3);
}

TEST_F(TextureManagerTest, SquareAndWholePicturesAreCachedApartAndASquareIsTheCentre) {
    const Bytes pixels = test_support::SamplePixels(300 * 200 * 4, 5);
    Serve("/wide.png", test_support::WritePng({.width = 300, .height = 200}, pixels));
    const std::string url = server_.Url("/wide.png");
    engine::Sprite square;
    engine::Sprite whole;
    // The square is asked for first, with caching on. If both forms shared a cache entry, the
    // whole picture would be answered with the 200 x 200 square and no second request.
    Loader().LoadImage(url, kNoImage, true, true, {}, {}, [&](const engine::Sprite& s) { square = s; });
    ASSERT_TRUE(FramesUntil([&] { return static_cast<bool>(square); }));
    Loader().LoadImage(url, kNoImage, false, true, {}, {}, [&](const engine::Sprite& s) { whole = s; });
    ASSERT_TRUE(FramesUntil([&] { return static_cast<bool>(whole); }));
    EXPECT_EQ(server_.Requests().size(), 2u);

    ASSERT_NE(square.texture, nullptr);
    // The side is the shorter edge, 200. The surplus of 300 - 200 = 100 columns is cut evenly, 50
    // on the left and 50 on the right.
    EXPECT_EQ(square.texture->Width(), 200);
    EXPECT_EQ(square.texture->Height(), 200);
    EXPECT_EQ(whole.texture->Width(), 300);
    // Columns 50 to 250 of every row.
    for (int row : {0, 99, 199}) {
        // Four bytes a pixel: for row 99 the source starts at (99 * 300 + 50) * 4 = 119000 and the
        // square's row at 99 * 200 * 4 = 79200.
        const auto from = pixels.begin() + (row * 300 + 50) * 4;
        EXPECT_TRUE(std::equal(from, from + 200 * 4, square.texture->Pixels().begin() + row * 200 * 4)) << row;
    }

    // Both are cached now: a third ask is answered at once, without a request.
    engine::Sprite again;
    engine::Image& widget = NewWidget("cached");
    Loader().LoadImage(url, &widget, true, true, loading_, {}, [&](const engine::Sprite& s) { again = s; });
    EXPECT_EQ(again, square);
    EXPECT_EQ(widget.sprite, square);
    EXPECT_EQ(server_.Requests().size(), 2u);
}

TEST_F(TextureManagerTest, UrlsThatCannotBeFetchedOrDecodedGiveTheirFallbacks) {
    server_.SetAnswer("/big.png", {.body = std::string(4096, 'x')});
    server_.SetAnswer("/text.png", {.body = "not a picture"});
    HttpServer::Answer never;
    never.hang = true;
    server_.SetAnswer("/stalled.png", never);
    const WebRequest::Timeouts usual = WebRequest::CurrentTimeouts();
    WebRequest::SetTimeouts({.connect = usual.connect, .stall = std::chrono::milliseconds(200)});
    Loader().maxImageBytes = 1024;
    struct Case {
        const char* name;
        std::string url;
        engine::Sprite expected;
    };
    // Two fallbacks are kept apart. A URL that is not absolute or has a refused scheme gives the
    // loader's own spriteDefault, although fail_ is passed, while an empty URL, a failed transfer
    // or an undecodable body gives the caller's fail_.
    const std::vector<Case> cases = {
        {"empty", "", fail_},
        {"not absolute", "face.png", Loader().spriteDefault},
        {"file scheme", "file:///etc/passwd", Loader().spriteDefault},
        {"ftp scheme", "ftp://127.0.0.1/x.png", Loader().spriteDefault},
        {"missing", server_.Url("/missing.png"), fail_},
        {"too large", server_.Url("/big.png"), fail_},
        {"no picture", server_.Url("/text.png"), fail_},
        {"a server that never answers", server_.Url("/stalled.png"), fail_},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Image& widget = NewWidget(c.name);
        bool heard = false;
        engine::Sprite result;
        Loader().LoadImage(c.url, &widget, false, false, loading_, fail_, [&](const engine::Sprite& s) {
            heard = true;
            result = s;
        });
        ASSERT_TRUE(FramesUntil([&] { return heard; }));
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(widget.sprite, c.expected);
    }
    for (const HttpServer::Request& request : server_.Requests()) EXPECT_NE(request.path, "/etc/passwd");
    WebRequest::SetTimeouts(usual);
}

TEST_F(TextureManagerTest, AWidgetDestroyedWhileItWaitsIsSkippedAndItsCallbackStillRuns) {
    Serve("/face.png", Png(2, 2, 3));
    engine::Image& widget = NewWidget("gone");
    engine::Sprite result;
    Loader().LoadImage(server_.Url("/face.png"), &widget, false, false, loading_, fail_,
                       [&](const engine::Sprite& s) { result = s; });
    // Destroyed before any frame runs, with the download still pending. The loader must notice
    // that the widget is gone before it writes a sprite to it, yet the callback still gets the
    // picture.
    widget.Owner().Destroy();
    ASSERT_TRUE(FramesUntil([&] { return static_cast<bool>(result); }));
    EXPECT_NE(result.texture, nullptr);
}

TEST_F(TextureManagerTest, JpegDecodesToRgbAndDataUrlsAskTheResourceSourceFirst) {
    struct Packs : Utility::ResourceSource {
        std::optional<Utility::Bytes> FindDataFile(std::string_view name) override {
            if (name != "photo.jpg") return std::nullopt;
            const Bytes jpeg = Jpeg(16, 8, 200, 40, 90);
            return Utility::Bytes(jpeg.begin(), jpeg.end());
        }
    } packs;
    Utility::SetResourceSource(&packs);
    engine::Sprite result;
    bool heard = false;
    Loader().LoadImage("data://photo.jpg", kNoImage, false, false, {}, {}, [&](const engine::Sprite& s) {
        heard = true;
        result = s;
    });
    ASSERT_TRUE(FramesUntil([&] { return heard; }));
    // The source is a local and the setter was given its address, so the pointer is cleared before
    // the object goes out of scope.
    Utility::SetResourceSource(nullptr);
    ASSERT_NE(result.texture, nullptr);
    EXPECT_EQ(result.texture->Format(), engine::PixelFormat::RGB24);
    EXPECT_EQ(result.texture->Width(), 16);
    EXPECT_EQ(result.texture->Height(), 8);
    // Row 4, column 7 of a picture 16 wide with 3 bytes a pixel: (4 * 16 + 7) * 3 = 213. JPEG is
    // lossy, hence the tolerance of 4 a channel.
    const std::uint8_t* pixel = result.texture->Pixels().data() + (4 * 16 + 7) * 3;
    EXPECT_NEAR(pixel[0], 200, 4);
    EXPECT_NEAR(pixel[1], 40, 4);
    EXPECT_NEAR(pixel[2], 90, 4);
}

TEST(TextureManagerFormats, GifAndBmpComeThroughThePlatformsOwnDecodingWithinTheSameLimits) {
    // One red pixel each.
    const Bytes gif = {'G',  'I',  'F',  '8',  '9',  'a',  1,    0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0x2C,
                       0,    0,    0,    0,    1,    0,    1,    0, 0, 2, 2,    0x44, 1, 0, 0x3B};
    Bytes bmp = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};  // file header: size, pixels at 54
    const Bytes info = {40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0,  // 1 x 1, one plane, 24 bits
                        0,  0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0};
    bmp.insert(bmp.end(), info.begin(), info.end());
    bmp.insert(bmp.end(), {0, 0, 0xFF, 0});  // blue, green, red, row padding
    for (const Bytes& file : {gif, bmp}) {
        const engine::TexturePtr picture = TextureManager::Decode(file, false);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->Width(), 1);
        EXPECT_EQ(picture->Pixels(), (Bytes{0xFF, 0, 0, 0xFF}));
    }
    // A header that claims 100000 x 100000 is refused before the library allocates it.
    bmp[18] = 0xA0, bmp[19] = 0x86, bmp[20] = 0x01;
    // The dimensions are stored lowest byte first at 18 and 22: 0xA0 + 0x86 * 256 + 0x01 * 65536 =
    // 100000. The file still holds a single pixel, so the claim in the header is what gets it
    // refused.
    bmp[22] = 0xA0, bmp[23] = 0x86, bmp[24] = 0x01;
    EXPECT_EQ(TextureManager::Decode(bmp, false), nullptr);

    // Each of these would have the library allocate gigabytes, or decode a
    // format nobody asked for.
    const auto withPicture = [&gif](std::uint8_t widthHigh, std::uint8_t heightHigh) {
        // Sets the high bytes of the picture's width and height; the low bytes stay 1. With 0x40 a
        // side is 64 * 256 + 1 = 16385. The canvas keeps its own size.
        Bytes changed = gif;
        changed[25] = widthHigh;
        changed[27] = heightHigh;
        return changed;
    };
    const auto changedAt = [&gif](std::size_t at, std::uint8_t value) {
        Bytes changed = gif;
        changed[at] = value;
        return changed;
    };
    // Canvas and picture grow together to 32 * 256 + 1 = 8193 a side, so the picture still fits
    // its canvas and the total of 67125249 pixels is what gets it refused.
    Bytes largeCanvas = withPicture(0x20, 0x20);
    largeCanvas[7] = 0x20, largeCanvas[9] = 0x20;
    // The last byte, which ends the file, is dropped so that another picture can follow. From
    // index 19 on, huge holds its picture block; what comes before belongs to the whole file.
    Bytes secondPicture(gif.begin(), gif.end() - 1);
    const Bytes huge = withPicture(0x40, 0x40);
    secondPicture.insert(secondPicture.end(), huge.begin() + 19, huge.end());
    // Here the small first picture is left out: the file's opening, stray bytes, then the
    // oversized picture. A check that gave up at the unknown bytes would miss the picture after
    // them.
    Bytes behindStrayBytes(gif.begin(), gif.begin() + 19);
    behindStrayBytes.insert(behindStrayBytes.end(), {'x', 'y', 0});
    behindStrayBytes.insert(behindStrayBytes.end(), huge.begin() + 19, huge.end());
    const std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16000\" height=\"16000\">"
                            "<rect width=\"16000\" height=\"16000\" fill=\"red\"/></svg>";
    // Puts a signature before the SVG; an empty one leaves the SVG alone. The sniffer takes three
    // letters for a GIF and two for a BMP, so Decode has to look further than the signature to
    // refuse these.
    const auto behind = [&svg](std::string_view signature) {
        Bytes bytes(signature.begin(), signature.end());
        bytes.insert(bytes.end(), svg.begin(), svg.end());
        return bytes;
    };
    // With changedAt(20, 1) the picture starts at column 1 and is 1 wide, so it ends at 2 on a
    // canvas 1 wide. With changedAt(26, 0xFF) it is 255 high on a canvas of height 1.
    const std::vector<std::pair<const char*, Bytes>> refused = {
        {"a 1 x 1 canvas whose picture is 16385 x 16385", huge},
        {"a canvas and picture of 8193 x 8193, more pixels than are decoded", largeCanvas},
        {"a picture past its canvas's right edge", changedAt(20, 1)},
        {"a picture higher than its canvas, which has the library free what it does not own", changedAt(26, 0xFF)},
        {"a picture past the limits behind bytes no block starts with", behindStrayBytes},
        {"a picture's header cut short", Bytes(gif.begin(), gif.begin() + 24)},
        {"GIF then an SVG", behind("GIF")},
        {"GIF89a then an SVG", behind("GIF89a")},
        {"BM then an SVG", behind("BM")},
        {"an SVG", behind("")},
    };
    for (const auto& [name, bytes] : refused) {
        SCOPED_TRACE(name);
        EXPECT_EQ(TextureManager::Decode(bytes, false), nullptr);
    }
    // Only the first picture is read: a later one costs nothing, whatever it claims.
    const engine::TexturePtr first = TextureManager::Decode(secondPicture, false);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Pixels(), (Bytes{0xFF, 0, 0, 0xFF}));
}

// A progressive file whose last scan comes again and again: the decoder
// takes each one over the whole image.
Bytes WithLastScanRepeated(Bytes jpeg, int times) {
    // Finds the last start-of-scan marker, 0xFF 0xDA. Testing at + 1 < size() and not at < size()
    // - 1 keeps the unsigned bound from wrapping on an empty vector.
    std::size_t lastScan = 0;
    for (std::size_t at = 0; at + 1 < jpeg.size(); ++at) {
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA) lastScan = at;
    }
    // The final two bytes are the end-of-image marker. They are left out of the copy, and the
    // repeats are inserted before them, so the file still ends with its marker.
    const Bytes scan(jpeg.begin() + static_cast<std::ptrdiff_t>(lastScan), jpeg.end() - 2);
    for (int i = 0; i < times; ++i) jpeg.insert(jpeg.end() - 2, scan.begin(), scan.end());
    return jpeg;
}

TEST(TextureManagerFormats, AJpegWithoutAJfifOrExifMarkerStillDecodes) {
    Bytes jpeg = Jpeg(16, 8, 200, 40, 90);
    ASSERT_EQ(jpeg[3], 0xE0) << "the writer opens with JFIF's marker";
    // Cut the JFIF segment: the file now opens FF D8 FF DB (its tables), as many encoders write.
    const std::size_t jfifLength = (std::size_t{jpeg[4]} << 8) | jpeg[5];
    // The segment's length counts its own two bytes but not the marker, so the cut runs from 2 up
    // to 4 plus the length: a length of 16 removes bytes 2 to 19.
    jpeg.erase(jpeg.begin() + 2, jpeg.begin() + 4 + static_cast<std::ptrdiff_t>(jfifLength));
    ASSERT_NE(jpeg[3], 0xE0);
    ASSERT_EQ(TextureManager::GetImageFormat(jpeg), TextureManager::ImageFormat::unknown);
    const engine::TexturePtr picture = TextureManager::Decode(jpeg, false);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Format(), engine::PixelFormat::RGB24);
    EXPECT_EQ(picture->Width(), 16);
    EXPECT_EQ(picture->Height(), 8);
}

TEST(TextureManagerFormats, AJpegIsRefusedPastItsScanCountOrItsDecodingTime) {
    const Bytes progressive = Jpeg(64, 48, 30, 160, 220, true);
    const auto refusal = [](const Bytes& file, const JPEGLimits& limits) {
        try {
            DecodeJPEG(file, limits);
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("decoded");
    };
    EXPECT_EQ(refusal(progressive, {}), "decoded");
    // The same file passes the default limits and fails at 5 scans, so the limit decides and not
    // the file. A time of 0 ms likewise runs out without a slow file or machine.
    EXPECT_EQ(refusal(progressive, {.maxScans = 5}), "JPEG: the file has more than 5 scans");
    EXPECT_EQ(refusal(progressive, {.maxTime = std::chrono::milliseconds(0)}),
              "JPEG: decoding takes longer than 0 ms");
    // A small file of hundreds of scans, the form that held a core for a minute.
    const Bytes manyScans = WithLastScanRepeated(progressive, 300);
    EXPECT_EQ(refusal(manyScans, {}), "JPEG: the file has more than 100 scans");
    EXPECT_EQ(TextureManager::Decode(manyScans, false), nullptr);
}

TEST(TextureManagerFormats, TheFormatIsSniffedFromTheLeadingBytesAndRowsReverse) {
    using Format = TextureManager::ImageFormat;
    const std::vector<std::pair<Bytes, Format>> cases = {
        {{'B', 'M', 0}, Format::bmp},
        {{'G', 'I', 'F'}, Format::gif},
        {{0x89, 0x50, 0x4E, 0x47}, Format::png},
        {{0x89, 0x50}, Format::unknown},
        {{0x49, 0x49, 0x2A, 0}, Format::tiff},
        {{0x4D, 0x4D, 0x2A}, Format::tiff},
        {{0xFF, 0xD8, 0xFF, 0xE0}, Format::jpeg},
        {{0xFF, 0xD8, 0xFF, 0xE1}, Format::jpeg},
        {{0xFF, 0xD8, 0xFF, 0xDB}, Format::unknown},
        {{}, Format::unknown},
    };
    for (const auto& [bytes, format] : cases) EXPECT_EQ(TextureManager::GetImageFormat(bytes), format);

    EXPECT_EQ(TextureManager::ReverseFrameInPlace2(2, Bytes{1, 2, 3, 4, 5, 6}), (Bytes{5, 6, 3, 4, 1, 2}));
    // Rows of 2 in 5 bytes: the two whole rows are swapped, and the odd byte 5 is not carried over
    // but becomes 0. With rows of 4 and 2 bytes there is no whole row, so the result is zeros of
    // unchanged length.
    EXPECT_EQ(TextureManager::ReverseFrameInPlace2(2, Bytes{1, 2, 3, 4, 5}), (Bytes{3, 4, 1, 2, 0}));
    EXPECT_EQ(TextureManager::ReverseFrameInPlace2(4, Bytes{1, 2}), (Bytes{0, 0}));
}

}  // namespace
