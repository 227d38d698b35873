/*
 * Downloads a package and holds it against the manifest's size and SHA-256. downloadTo streams
 * blocks from httpStream to disk, with one reason text shared by its sink and the code after the
 * transfer. verifyDownloaded then checks the file by path, while verifyBeforeLaunch checks an
 * already open LockedFile and adds the ELF header. Both digest checks end in sha256OfStream, which
 * hashes in blocks of up to 64 KiB.
 */
#include "update/PackageFile.h"
#include "core/base/Text.h"

#include "update/Crypto.h"
#include "update/HttpGet.h"

namespace ravu::update
{

using core::text::utf8;

juce::String downloadTo (const juce::String& url, const juce::File& file, juce::int64 expectedSize, int connectTimeoutMs,
                         const std::function<bool()>& shouldStop, const std::function<void (juce::int64)>& onProgress)
{
    // FileOutputStream appends to an existing file, so an old one has to go first.
    file.deleteFile();
    auto out = std::make_unique<juce::FileOutputStream> (file, 16384);
    if (! out->openedOk())
        return utf8 ("파일을 쓸 수 없음: ") + file.getFullPathName();

    juce::String reason;
    juce::int64 total = 0;
    const auto end = httpStream (url, 0, connectTimeoutMs, shouldStop, [&] (int status, const void* bytes, size_t size)
    {
        if (status != 200)
            return false;
        if (shouldStop && shouldStop())
            return reason = utf8 ("멈춤"), false;
        // Tested before the write, so the file does not grow past a given size: with 100 expected
        // and 90 written, a block of 20 is refused whole.
        if (expectedSize > 0 && total + (juce::int64) size > expectedSize)
            return reason = utf8 ("매니페스트의 크기(") + juce::String (expectedSize) + utf8 (" 바이트)보다 커서 멈춤"), false;
        if (! out->write (bytes, size))
            return reason = utf8 ("디스크에 쓰지 못함"), false;

        total += (juce::int64) size;
        if (onProgress)
            onProgress (total);
        return true;
    });

    // A reason set by the sink goes first. A status other than 200 is refused there without one
    // and gets its text here, which also covers an answer without a body.
    if (reason.isEmpty() && end.status != 200)
        reason = "HTTP " + juce::String (end.status);
    else if (reason.isEmpty() && ! end.complete)
        reason = shouldStop && shouldStop() ? utf8 ("멈춤") : utf8 ("읽기 오류");

    // Up to 16384 bytes may still sit in the stream's buffer, so a full disk can show itself only
    // now.
    out->flush();
    if (reason.isEmpty() && out->getStatus().failed())
        reason = utf8 ("디스크에 쓰지 못함");
    out.reset();

    if (reason.isNotEmpty())
        file.deleteFile();
    return reason;
}

juce::String verifyDownloaded (const juce::File& file, const Package& package)
{
    const auto size = file.getSize();
    if (size != package.size)
        return utf8 ("크기가 다름 (받은 ") + juce::String (size) + utf8 (", 매니페스트 ") + juce::String (package.size) + ")";

    const auto digest = sha256OfFile (file);
    if (digest != package.sha256)
        return utf8 ("sha256 이 다름 (받은 ") + digest + utf8 (", 매니페스트 ") + package.sha256 + ")";
    return {};
}

juce::String verifyBeforeLaunch (LockedFile& file, const Package& package)
{
    const auto length = file.getTotalLength();
    if (length != package.size)
        return utf8 ("크기가 다름 (지금 ") + juce::String (length) + utf8 (", 매니페스트 ") + juce::String (package.size) + ")";

    if (! file.setPosition (0))
        return utf8 ("파일 처음으로 돌아가지 못함");

    char head[4] {};
    {
        juce::BufferedInputStream buffered (file, 65536);
        if (buffered.read (head, sizeof (head)) != (int) sizeof (head) || ! hasElfHeader (head, sizeof (head)))
            return utf8 ("파일 머리가 ELF 가 아님");
    }

    // The buffered reader may have read ahead well past the four header bytes, so hashing must
    // start over from 0.
    if (! file.setPosition (0))
        return utf8 ("파일 처음으로 돌아가지 못함");

    const auto digest = sha256OfStream (file, length);
    if (digest != package.sha256)
        return utf8 ("sha256 이 다름 (지금 ") + digest + utf8 (", 매니페스트 ") + package.sha256 + ")";
    return {};
}

juce::String sha256OfStream (juce::InputStream& input, juce::int64 length)
{
    Sha256 hash;
    juce::HeapBlock<char> block (65536);
    for (juce::int64 left = length; left > 0;)
    {
        const auto got = input.read (block.get(), (int) std::min<juce::int64> (left, 65536));
        // A stream that ends early gives an empty text, which cannot equal the 64 digits
        // parsePackage requires.
        if (got <= 0)
            return {};
        hash.add (block.get(), (size_t) got);
        left -= got;
    }
    return hash.finishHex();
}

juce::String sha256OfFile (const juce::File& file)
{
    juce::FileInputStream input (file);
    if (! input.openedOk())
        return {};
    return sha256OfStream (input, input.getTotalLength());
}

bool hasElfHeader (const void* bytes, size_t size)
{
    static constexpr unsigned char magic[] { 0x7f, 'E', 'L', 'F' };
    return size >= sizeof (magic) && std::memcmp (bytes, magic, sizeof (magic)) == 0;
}

} // namespace ravu::update
