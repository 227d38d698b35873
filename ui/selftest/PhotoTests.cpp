// The profile photo group: preparing picked files for upload, the settings dialog's photo control
// through uploads and deletes that the fake makes slow or fail, and the default avatar picture.
#include "ui/selftest/PhotoTests.h"

#include "core/base/Text.h"
#include "ui/modals/SettingsModal.h"
#include "ui/toolkit/Avatars.h"
#include "ui/toolkit/PhotoUpload.h"

#include <string>

namespace ravu::ui
{
using core::text::utf8;

namespace
{
juce::String hex (juce::Colour c) { return c.toDisplayString (false).toUpperCase(); }

// Each call paints into a new image, so a picture kept from an earlier call stays as it was and
// can be compared with a later one.
juce::Image drawAvatar (const juce::String& userId, bool grey)
{
    // Cleared to transparent first; otherwise pixels the avatar leaves unpainted could hold
    // leftover values and equal drawings might compare as different.
    juce::Image image (juce::Image::ARGB, 64, 64, true);
    juce::Graphics g (image);
    avatars::draw (g, { 0.0f, 0.0f, 64.0f, 64.0f }, userId, 1.0f, grey);
    return image;
}

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

/** A JPEG with an EXIF block that turns it a quarter clockwise and carries a GPS text. */
juce::MemoryBlock rotatedJpeg (const juce::MemoryBlock& plain)
{
    // The length field, 0x32 or 50, counts itself and what follows it: 34 bytes here plus the 16
    // of text appended below. If either changes, the length must change too, or a reader looks for
    // the next marker in the wrong place.
    static const unsigned char app1[] {
        0xFF, 0xE1, 0x00, 0x32, 'E', 'x', 'i', 'f', 0, 0,          // APP1, its length, "Exif"
        'I', 'I', 42, 0, 8, 0, 0, 0,                                // little-endian TIFF header
        1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, 6, 0, 0, 0, 0, 0, 0, 0, // orientation 6, no next directory
    };
    // The two-byte start marker has to stay in front of the EXIF segment. The input must hold at
    // least two bytes: with fewer, the size less 2 further down would wrap around to a huge count.
    juce::MemoryBlock out (plain.getData(), 2);
    out.append (app1, sizeof (app1));
    out.append ("GPSLatitude37.5", 16);
    out.append (static_cast<const char*> (plain.getData()) + 2, plain.getSize() - 2);
    return out;
}
} // namespace

// Empties the folder before the members are destroyed, because the temporary file object deletes
// its path as a single file and does not clear a folder with content. Five tries with 50 ms
// between them wait at most 200 ms.
PhotoTests::~PhotoTests()
{
    const auto dir = folder.getFile();
    for (int attempt = 0; attempt < 5 && dir.exists(); ++attempt)
    {
        if (attempt > 0)
            juce::Thread::sleep (50);
        dir.deleteRecursively();
    }
}

// Looked up anew on each call, since the dialog opens and closes during the group. Null when none
// is found, so callers test the result.
SettingsModal* PhotoTests::settings() const { return dynamic_cast<SettingsModal*> (t.findSettingsModal()); }

juce::String PhotoTests::probe() const
{
    auto* s = settings();
    return s != nullptr ? s->describePhotoControl() : juce::String();
}

void PhotoTests::pick (const juce::File& f) const
{
    if (auto* s = settings())
        s->pickPhotoFile (f);
}

// Called before the pick or click that sends the request, so the failure is already in place. A
// count of 1 lets the retry go through.
void PhotoTests::failNext (int count, int kind) const
{
    if (auto* fake = core.fakeServer())
    {
        fake->photoFailNext = count;
        fake->photoFailStatus = kind;
    }
}

// Clicks nothing when the button is missing or hidden. Either button can read "다시 시도", but the
// expected texts show it on one at a time, so the label is enough to find the right one.
void PhotoTests::clickText (const char* text) const
{
    if (auto* s = settings())
        if (auto* b = UiSelfTest::findButtonByText (*s, utf8 (text)); b != nullptr && b->isShowing())
            t.click (*b);
}

std::optional<juce::String> PhotoTests::myPhoto() const
{
    const auto& me = core.appStore().state().me;
    return me.has_value() ? me->photoVersion : std::optional<juce::String>();
}

juce::String PhotoTests::myId() const
{
    const auto& me = core.appStore().state().me;
    return me.has_value() ? me->id : juce::String();
}

// The wanted text is copied, so a temporary may be passed; the group is held by plain pointer and
// must outlive the returned function.
std::function<bool()> PhotoTests::probeIs (const juce::String& wanted) const
{
    return [this, wanted] { return probe() == wanted; };
}

// The order matters, as the sequences build on each other's state: the first upload gives me a
// photo, the failed uploads happen over it, the delete takes it away, the next sequence uploads
// again from nothing, and the last one closes the settings.
void PhotoTests::build (UiSelfTest& t)
{
    auto photos = std::make_shared<PhotoTests> (t);
    t.addSection (utf8 ("프로필 사진"));
    photos->addPhotoPrepareSteps();
    photos->addPhotoUploadSteps();
    photos->addPhotoBusySteps();
    photos->addPhotoUploadFailureSteps();
    photos->addPhotoDeleteFailureSteps();
    photos->addPhotoFirstUploadFailureSteps();
    photos->addFriendAvatarSteps();
}

// Writes the test files, then prepares each: squared, flattened, turned upright, stripped, or refused.
void PhotoTests::addPhotoPrepareSteps()
{
    step ([this] {
        const auto dir = folder.getFile();
        dir.createDirectory();
        png = dir.getChildFile ("a.png");
        jpg = dir.getChildFile ("rot.jpg");
        gif = dir.getChildFile ("x.gif");
        big = dir.getChildFile ("big.png");
        bad = dir.getChildFile ("bad.png");

        // Left half transparent, right half opaque red. A centred 200 px square covers x 50 to
        // 250, so the edge between the halves falls in its middle.
        juce::Image half (juce::Image::ARGB, 300, 200, true);
        half.clear ({ 150, 0, 150, 200 }, juce::Colour (0xFFFF0000));
        {
            // The inner block closes the stream, which flushes it, before a later step reads the
            // file. An existing file is opened at its end, hence the rewind and truncate.
            juce::FileOutputStream out (png);
            if (out.openedOk())
            {
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream (half, out);
            }
        }

        // Blue on the left, green on the right. Turned a quarter clockwise the left side comes to
        // the top, so an upright result is blue above green.
        juce::Image halves (juce::Image::RGB, 200, 100, false);
        halves.clear ({ 0, 0, 100, 100 }, juce::Colour (0xFF0000FF));
        halves.clear ({ 100, 0, 100, 100 }, juce::Colour (0xFF00FF00));
        juce::MemoryOutputStream jpeg;
        juce::JPEGImageFormat format;
        format.setQuality (0.95f);
        format.writeImageToStream (halves, jpeg);
        if (expect (jpeg.getDataSize() > 1, utf8 ("시험용 JPEG")))
        {
            const auto rotated = rotatedJpeg (jpeg.getMemoryBlock());
            jpg.replaceWithData (rotated.getData(), rotated.getSize());
        }

        gif.replaceWithText ("GIF89a not supported");
        const unsigned char signature[] { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
        // One byte over the limit, behind a PNG signature. The rest is zeros and would not decode,
        // so expecting error 2 and not 3 also shows that the size is judged first.
        juce::MemoryBlock oversized ((size_t) maxPhotoFileBytes + 1, true);
        oversized.copyFrom (signature, 0, sizeof (signature));
        big.replaceWithData (oversized.getData(), oversized.getSize());
        juce::MemoryBlock broken (signature, sizeof (signature));
        broken.append ("GARBAGEGARBAGE", 14);
        bad.replaceWithData (broken.getData(), broken.getSize());
    }, 0);

    step ([this] {
        const auto square = preparePhoto (png);
        check (square.error == 0 && square.image.getWidth() == 256 && square.image.getHeight() == 256, utf8 ("PNG → 256×256"));
        if (square.image.isValid())
        {
            // The scale is 256 / 200 = 1.28, so x 20 comes from about 50 + 16 = 66 in the source,
            // which is transparent, and x 236 from about 50 + 184 = 234, which is red.
            const auto white = square.image.getPixelAt (20, 128), red = square.image.getPixelAt (236, 128);
            check (coloursNear (white, juce::Colours::white, 8), utf8 ("투명한 곳은 흰색 (") + hex (white) + ")");
            check (coloursNear (red, juce::Colour (0xFFFF0000), 24), utf8 ("가운데 정사각형 (오른쪽 빨강 ") + hex (red) + ")");
            check (sniffImageType (square.bytes.getData(), square.bytes.getSize()) == "jpeg", utf8 ("JPEG 로 저장"));
        }

        const auto upright = preparePhoto (jpg);
        check (upright.error == 0, utf8 ("회전 정보가 있는 JPEG 읽기"));
        if (upright.image.isValid())
        {
            // Both points lie well away from the colour edge at y 128. The wide tolerance of 40
            // allows for the loss of the JPEG source.
            const auto top = upright.image.getPixelAt (128, 30), bottom = upright.image.getPixelAt (128, 226);
            check (coloursNear (top, juce::Colour (0xFF0000FF), 40) && coloursNear (bottom, juce::Colour (0xFF00FF00), 40),
                   utf8 ("EXIF 회전 적용 (위 ") + hex (top) + utf8 (", 아래 ") + hex (bottom) + ")");
            const auto* data = static_cast<const char*> (upright.bytes.getData());
            // Built from a pointer range and not as a C string, because JPEG data contains zero
            // bytes that would cut the search short.
            const std::string bytes (data, data + upright.bytes.getSize());
            check (! bytes.empty() && bytes.find ("GPSLatitude") == std::string::npos && (bytes.size() <= 3 || bytes.find ("Exif") == std::string::npos),
                   utf8 ("다시 저장한 JPEG 에 EXIF·GPS 없음"));
        }

        struct Refused
        {
            const juce::File& file;
            int error;
            const char* text;
            const char* detail;
        };
        for (const Refused& r : { Refused { gif, 1, "JPG, PNG, WEBP 이미지만 올릴 수 있어요", "GIF → 형식 오류 문구" },
                                  Refused { big, 2, "5MB 이하 이미지만 올릴 수 있어요", "5MB 넘음 → 크기 오류 문구" },
                                  Refused { bad, 3, "이미지를 읽을 수 없어요", "깨진 파일 → 읽을 수 없음 문구" } })
        {
            const auto p = preparePhoto (r.file);
            check (p.error == r.error && photoErrorText (p.error) == utf8 (r.text), utf8 (r.detail));
        }
    }, 0);
}

// The settings' photo row before and after a first upload, and the uploaded photo as my avatar.
void PhotoTests::addPhotoUploadSteps()
{
    step ([this] {
        if (auto* r = root(); r != nullptr && r->onOpenSettings)
            r->onOpenSettings (1);
    }, 0);
    wait (utf8 ("설정 창"), [this] { return settings() != nullptr; }, 3000);

    step ([this] {
        auto* s = settings();
        if (! expect (s != nullptr, utf8 ("설정 열림")))
            return;
        s->showPage (1);
        const auto p = probe();
        info ("photo row before: " + p);
        check (p == noPhoto, utf8 ("사진 없음: 올리기 하나 (") + p + ")");
    }, 300);

    step ([this] { pick (png); }, 0);
    wait (utf8 ("올리기 → 서버의 새 버전"), [this] { return myPhoto().has_value(); }, 4000);

    step ([this] {
        check (avatars::photoFor (myId()).isValid(), utf8 ("올린 사진이 내 아바타 (다시 받지 않고 캐시에서)"));
        auto* cache = core.photoCache();
        const auto version = myPhoto().value_or (juce::String());
        check (cache != nullptr && cache->fileNameFor (myId(), version).existsAsFile(), utf8 ("사진 캐시 파일 (photos/<id>-<버전>.jpg)"));
        check (! avatars::photoFor ("u_nobody_here").isValid(), utf8 ("모르는 사람은 기본 이미지"));
        const auto p = probe();
        check (p == withPhoto, utf8 ("사진 있음: 변경 + 기본 이미지로 (") + p + ")");
    }, 300);
}

// The busy look while the service holds an upload.
void PhotoTests::addPhotoBusySteps()
{
    step ([this] {
        // Matched by path, so other requests get no extra delay. Set before the pick, so this
        // upload already meets it.
        if (auto* fake = core.fakeServer())
            fake->extraDelay = [] (const core::HttpRequest& r) { return r.path == "/me/photo" ? 3000 : 0; };
        pick (jpg);
    }, 0);
    // The busy look comes 300 ms into the upload, which the service holds for three seconds.
    wait (utf8 ("올리는 중"), probeIs (note + utf8 ("|올리는 중…|1|grey|기본 이미지로|off|1")), 3000);
    step ([this] {
        const auto p = probe();
        check (p == note + utf8 ("|올리는 중…|1|grey|기본 이미지로|off|1"), utf8 ("올리는 중: 버튼 꺼짐·사진 흐림 (") + p + ")");
    }, 0);
    // Must outlast the three seconds the upload is held. The delay comes off only after this, and
    // would otherwise slow the later photo steps too.
    wait (utf8 ("올리기 끝"), probeIs (withPhoto), 8000);
    step ([this] {
        if (auto* fake = core.fakeServer())
            fake->extraDelay = nullptr;
    }, 0);
}

// Failed uploads over a photo: the network's with its retry, then the 429 and server error texts.
void PhotoTests::addPhotoUploadFailureSteps()
{
    step ([this] { failNext (1, 0); pick (png); }, 0);
    wait (utf8 ("올리기 실패 (네트워크)"), [this] { return probe().contains (utf8 ("|다시 시도|1|red|")); }, 4000);
    step ([this] {
        const auto p = probe();
        check (p == utf8 ("사진을 올리지 못했어요. 인터넷 연결을 확인해 주세요|다시 시도|1|red|기본 이미지로|on|0"),
               utf8 ("올리기 실패 문구·버튼 (") + p + ")");
        clickText ("다시 시도");
    }, 200);
    // Waits for the control's text and not for a version, because the older photo gives me a
    // version all along.
    wait (utf8 ("다시 시도 → 올림, 원래 설명"), probeIs (withPhoto), 4000);

    step ([this] { failNext (1, 429); pick (png); }, 0);
    // After a 429 the first button stays "변경" and offers no retry, unlike after the network and
    // server errors.
    wait (utf8 ("429 문구"), probeIs (utf8 ("사진을 너무 자주 바꿨어요. 잠시 뒤에 다시 해 주세요|변경|1|red|기본 이미지로|on|0")), 4000);
    step ([this] { failNext (1, 500); pick (png); }, 0);
    wait (utf8 ("서버 오류 문구"), probeIs (utf8 ("사진을 올리지 못했어요. 다시 시도해 주세요|다시 시도|1|red|기본 이미지로|on|0")), 4000);
}

// A failed delete keeps the photo; its retry returns to the default picture.
void PhotoTests::addPhotoDeleteFailureSteps()
{
    // The same failure count serves deletes. Here the second button turns into the retry while the
    // first keeps its label.
    step ([this] { failNext (1, 0); clickText ("기본 이미지로"); }, 0);
    wait (utf8 ("지우기 실패"), probeIs (utf8 ("사진을 지우지 못했어요. 인터넷 연결을 확인해 주세요|변경|1|red|다시 시도|on|0")), 4000);
    step ([this] {
        check (myPhoto().has_value(), utf8 ("지우기 실패: 사진은 그대로"));
        clickText ("다시 시도");
    }, 0);
    wait (utf8 ("다시 시도 → 지움, 올리기 하나"), [this] { return ! myPhoto().has_value() && probe() == noPhoto; }, 4000);
    step ([this] { check (! avatars::photoFor (myId()).isValid(), utf8 ("지우면 내 사진은 기본 이미지")); }, 0);
}

// With no photo yet: a refused file, then a failed first upload and its retry.
void PhotoTests::addPhotoFirstUploadFailureSteps()
{
    step ([this] {
        pick (gif);
        // Read in the same step as the pick, so the refusal has to appear at once, without a round
        // trip to the server.
        const auto p = probe();
        check (p == utf8 ("JPG, PNG, WEBP 이미지만 올릴 수 있어요|올리기|0|red|기본 이미지로|on|0"), utf8 ("형식 오류 (") + p + ")");
    }, 300);
    step ([this] { failNext (1, 0); pick (png); }, 0);
    wait (utf8 ("처음 올리다 실패"), probeIs (utf8 ("사진을 올리지 못했어요. 인터넷 연결을 확인해 주세요|다시 시도|0|red|기본 이미지로|on|0")), 4000);
    step ([this] { clickText ("다시 시도"); }, 0);
    wait (utf8 ("다시 시도 → 올림"), [this] { return myPhoto().has_value(); }, 4000);
}

// Friends with and without a photo, the default picture, and a friend's photo taken away.
void PhotoTests::addFriendAvatarSteps()
{
    step ([this] {
        // These point into the store's list and are used in this step alone; later steps keep just
        // the id, because a refresh may replace the list.
        const core::Friend* with = nullptr;
        const core::Friend* without = nullptr;
        for (auto& f : core.appStore().state().friends)
        {
            if (with == nullptr && f.user.photoVersion.has_value())
                with = &f;
            if (without == nullptr && ! f.user.photoVersion.has_value())
                without = &f;
        }
        avatarFriendId = with != nullptr ? with->user.id : juce::String();
        check (with != nullptr && without != nullptr, utf8 ("친구 중 사진 있는 사람·없는 사람"));
        if (with != nullptr)
            avatars::photoFor (with->user.id);
        if (without == nullptr)
            return;
        check (! avatars::photoFor (without->user.id).isValid(), utf8 ("사진 없는 친구는 기본 이미지"));
        const auto none = drawAvatar ({}, false), plain = drawAvatar (without->user.id, false), stranger = drawAvatar ("u_nobody_here", false);
        const auto back = plain.getPixelAt (12, 25);
        // The embedded default picture fixes the exact shade; what holds for any of them is a light grey.
        const int low = juce::jmin (back.getRed(), back.getGreen(), back.getBlue()), high = juce::jmax (back.getRed(), back.getGreen(), back.getBlue());
        // In numbers, channels from 216 to 248 and at most 8 apart: E4E6EA passes with 228, 234
        // and a spread of 6, while pure white fails at 255.
        check (low >= 0xD8 && high <= 0xF8 && high - low <= 8, utf8 ("사진 없는 친구: 회색 기본 그림 바탕 (") + hex (back) + ")");
        check (samePixels (plain, none) && samePixels (stranger, none), utf8 ("사진 없는 사람은 누구나 같은 회색 기본 그림 (ID 모름·친구·모르는 사람)"));
        const auto grey = drawAvatar (without->user.id, true).getPixelAt (12, 25);
        check (grey.getRed() == grey.getGreen() && grey.getGreen() == grey.getBlue(), utf8 ("오프라인 흑백: r = g = b (") + hex (grey) + ")");
        // Drawn anew and compared with the picture from before the grey one: a conversion that
        // changed a shared default image in place would show here.
        check (samePixels (drawAvatar (without->user.id, false), plain), utf8 ("흑백을 그린 뒤에도 기본 그림 그대로"));
    }, 0);
    wait (utf8 ("친구 사진을 받음"), [this] { return avatarFriendId.isNotEmpty() && avatars::photoFor (avatarFriendId).isValid(); }, 4000);
    step ([this] {
        // The photo is removed on the fake before the friends are refreshed; the other way round
        // the list could still bring the old version.
        if (auto* fake = core.fakeServer())
            fake->setUserPhoto (avatarFriendId, {});
        if (auto* hc = core.homeController())
            hc->refreshFriends();
        if (auto* s = settings())
            s->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    }, 0);
    wait (utf8 ("친구 정보의 새 버전(없음) → 기본 이미지"), [this] { return ! avatars::photoFor (avatarFriendId).isValid(); }, 4000);
    wait (utf8 ("설정 창 닫힘"), [this] { return settings() == nullptr; }, 4000);
}

} // namespace ravu::ui
