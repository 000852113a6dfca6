#include "platform/PhotoMetadata.h"

#include "platform/Libheif.h"

#include <libexif/exif-data.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tarnvell::platform {

namespace {

// libexif reads one block of at most 64 KiB (a JPEG APP1 segment's limit);
// a TIFF-based file's first directories and their values sit at its start.
constexpr size_t kExifWindow = 0xFFFF;
// How far into a JPEG its EXIF segment is looked for.
constexpr size_t kJpegSearch = 256 * 1024;

// Where the bytes come from: a file read piece by piece with pread, or bytes
// in memory. Every read counts against kMaxMetadataBytes.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t size() const = 0;
    // Copies up to count bytes from offset; the number copied (0 past the end,
    // on an error, or once the budget is spent).
    size_t read(uint64_t offset, uint8_t* out, size_t count)
    {
        if (offset >= size() || m_spent >= kMaxMetadataBytes)
            return 0;
        count = static_cast<size_t>(std::min<uint64_t>(count, size() - offset));
        count = std::min(count, kMaxMetadataBytes - m_spent);
        const size_t got = readAt(offset, out, count);
        m_spent += got;
        return got;
    }
    std::vector<uint8_t> bytes(uint64_t offset, size_t count)
    {
        std::vector<uint8_t> out(count);
        out.resize(read(offset, out.data(), count));
        return out;
    }

private:
    virtual size_t readAt(uint64_t offset, uint8_t* out, size_t count) = 0;
    size_t m_spent = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint64_t size() const override { return m_size; }

private:
    size_t readAt(uint64_t offset, uint8_t* out, size_t count) override
    {
        std::memcpy(out, m_data + offset, count);
        return count;
    }
    const uint8_t* m_data;
    size_t m_size;
};

// The file's first bytes are read at once with one call: a phone's JPEG has its
// EXIF block there, so most files take one read.
class FileSource : public ByteSource {
public:
    FileSource(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
    uint64_t size() const override { return m_size; }

private:
    static constexpr size_t kHead = 32 * 1024;

    size_t readAt(uint64_t offset, uint8_t* out, size_t count) override
    {
        if (!m_headRead) {
            m_headRead = true;
            m_head.resize(static_cast<size_t>(std::min<uint64_t>(kHead, m_size)));
            m_head.resize(readFile(0, m_head.data(), m_head.size()));
        }
        if (offset + count <= m_head.size()) {
            std::memcpy(out, m_head.data() + offset, count);
            return count;
        }
        return readFile(offset, out, count);
    }
    size_t readFile(uint64_t offset, uint8_t* out, size_t count) const
    {
        size_t done = 0;
        while (done < count) {
            const ssize_t got =
                pread(m_fd, out + done, count - done, static_cast<off_t>(offset + done));
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        return done;
    }
    int m_fd;
    uint64_t m_size;
    bool m_headRead = false;
    std::vector<uint8_t> m_head;
};

uint16_t bigEndian16(const uint8_t* p)
{
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t bigEndian32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16)
        | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// --- Values of the EXIF block ----------------------------------------------

std::string asciiValue(ExifData* data, ExifIfd ifd, ExifTag tag)
{
    ExifEntry* entry = exif_content_get_entry(data->ifd[ifd], tag);
    if (entry == nullptr || entry->data == nullptr || entry->size == 0
        || (entry->format != EXIF_FORMAT_ASCII && entry->format != EXIF_FORMAT_UNDEFINED))
        return {};
    const auto* text = reinterpret_cast<const char*>(entry->data);
    std::string value(text, strnlen(text, entry->size));
    while (!value.empty() && (value.back() == ' ' || value.back() == '\0'))
        value.pop_back();
    const size_t first = value.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : value.substr(first);
}

bool digitsAt(const std::string& text, size_t position, size_t count, int& value)
{
    if (position + count > text.size())
        return false;
    value = 0;
    for (size_t i = position; i < position + count; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// "YYYY:MM:DD HH:MM:SS"; a blank or zero date (a camera without a clock) is none.
std::optional<ShootingTime> parseDateTime(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text.size() < 19 || text[4] != ':' || text[7] != ':' || text[10] != ' '
        || text[13] != ':' || text[16] != ':' || !digitsAt(text, 0, 4, year)
        || !digitsAt(text, 5, 2, month) || !digitsAt(text, 8, 2, day)
        || !digitsAt(text, 11, 2, hour) || !digitsAt(text, 14, 2, minute)
        || !digitsAt(text, 17, 2, second))
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (year < 1 || !date.isValid() || !time.isValid())
        return std::nullopt;
    ShootingTime shot;
    shot.date = date;
    shot.time = time;
    return shot;
}

// The digits of a sub-second tag as nanoseconds ("054" is 54 ms).
int subSecondNanoseconds(const std::string& text)
{
    int nanoseconds = 0;
    int digits = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        if (digits < 9) {
            nanoseconds = nanoseconds * 10 + (c - '0');
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    for (; digits < 9; ++digits)
        nanoseconds *= 10;
    return nanoseconds;
}

// "+HH:MM" or "-HH:MM".
std::optional<int> offsetMinutes(const std::string& text)
{
    int hours = 0;
    int minutes = 0;
    if (text.size() < 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':'
        || !digitsAt(text, 1, 2, hours) || !digitsAt(text, 4, 2, minutes) || hours > 14
        || minutes > 59)
        return std::nullopt;
    const int total = hours * 60 + minutes;
    return text[0] == '-' ? -total : total;
}

// The tags libexif 0.6 has no names for.
constexpr auto kOffsetTimeOriginal = static_cast<ExifTag>(0x9011);
constexpr auto kOffsetTimeDigitized = static_cast<ExifTag>(0x9012);

PhotoMetadata metadataOf(ExifData* data)
{
    PhotoMetadata metadata;
    struct DateTags {
        ExifTag dateTime, subSeconds, offset;
    };
    for (const DateTags& tags :
         {DateTags{EXIF_TAG_DATE_TIME_ORIGINAL, EXIF_TAG_SUB_SEC_TIME_ORIGINAL, kOffsetTimeOriginal},
          DateTags{EXIF_TAG_DATE_TIME_DIGITIZED, EXIF_TAG_SUB_SEC_TIME_DIGITIZED,
                   kOffsetTimeDigitized}}) {
        metadata.shot = parseDateTime(asciiValue(data, EXIF_IFD_EXIF, tags.dateTime));
        if (metadata.shot) {
            metadata.shot->nanoseconds =
                subSecondNanoseconds(asciiValue(data, EXIF_IFD_EXIF, tags.subSeconds));
            metadata.shot->offsetMinutes =
                offsetMinutes(asciiValue(data, EXIF_IFD_EXIF, tags.offset));
            break;
        }
    }
    metadata.make = asciiValue(data, EXIF_IFD_0, EXIF_TAG_MAKE);
    metadata.model = asciiValue(data, EXIF_IFD_0, EXIF_TAG_MODEL);
    ExifEntry* orientation = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (orientation != nullptr && orientation->format == EXIF_FORMAT_SHORT
        && orientation->size >= 2 && orientation->data != nullptr) {
        const int value = exif_get_short(orientation->data, exif_data_get_byte_order(data));
        if (value >= 1 && value <= 8)
            metadata.orientation = value;
    }
    return metadata;
}

// libexif over a TIFF structure: it takes the structure behind the "Exif\0\0"
// header of a JPEG segment, and reads at most 64 KiB of it.
PhotoMetadata metadataOfTiff(const uint8_t* tiff, size_t size)
{
    size = std::min(size, kExifWindow);
    if (size < 8)
        return {};
    std::vector<uint8_t> block(6 + size);
    std::memcpy(block.data(), "Exif\0\0", 6);
    std::memcpy(block.data() + 6, tiff, size);
    std::unique_ptr<ExifData, decltype(&exif_data_unref)> data(exif_data_new(), exif_data_unref);
    if (!data)
        return {};
    // Read what is there: no mandatory tags made up, no tags dropped for
    // standing in an unusual directory.
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), block.data(), static_cast<unsigned>(block.size()));
    return metadataOf(data.get());
}

// --- Containers --------------------------------------------------------------

// A JPEG's APP1 segment that holds "Exif\0\0", found by walking the segments
// before the picture data.
PhotoMetadata jpegMetadata(ByteSource& source, uint64_t start)
{
    uint64_t position = start + 2;
    uint8_t head[10];
    while (position < start + kJpegSearch) {
        if (source.read(position, head, 4) != 4 || head[0] != 0xFF)
            return {};
        const uint8_t marker = head[1];
        if (marker == 0xFF) { // fill byte
            ++position;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // picture data or end: no EXIF
            return {};
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            position += 2;
            continue;
        }
        const uint16_t length = bigEndian16(head + 2);
        if (length < 2)
            return {};
        if (marker == 0xE1 && length >= 2 + 6 + 8 && source.read(position + 4, head, 6) == 6
            && std::memcmp(head, "Exif\0\0", 6) == 0) {
            const std::vector<uint8_t> tiff = source.bytes(position + 10, length - 8u);
            return metadataOfTiff(tiff.data(), tiff.size());
        }
        position += 2u + length;
    }
    return {};
}

enum class Kind { Unknown, Jpeg, Tiff, Olympus, Panasonic, Heif };

Kind kindOf(const uint8_t* head, size_t size)
{
    if (size >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
        return Kind::Jpeg;
    if (size >= 4) {
        if ((std::memcmp(head, "II*\0", 4) == 0) || (std::memcmp(head, "MM\0*", 4) == 0))
            return Kind::Tiff; // also DNG, CR2, NEF, ARW, PEF
        if (std::memcmp(head, "IIRO", 4) == 0 || std::memcmp(head, "IIRS", 4) == 0
            || std::memcmp(head, "MMOR", 4) == 0)
            return Kind::Olympus;
        if (std::memcmp(head, "IIU\0", 4) == 0)
            return Kind::Panasonic;
    }
    if (size >= 12 && std::memcmp(head + 4, "ftyp", 4) == 0 && libheif().loaded) {
        const heif_filetype_result type = libheif().checkFiletype(head, static_cast<int>(size));
        if (type == heif_filetype_yes_supported || type == heif_filetype_yes_unsupported)
            return Kind::Heif;
    }
    return Kind::Unknown;
}

// Some plain TIFF files keep their first directory after the picture, beyond
// the window libexif reads. Their Orientation is an inline value of that
// directory: read its entries alone, bounded like every other read.
int orientationOfFarDirectory(ByteSource& source, const std::vector<uint8_t>& head)
{
    const bool intel = head[0] == 'I';
    auto number = [intel](const uint8_t* at, int width) {
        uint32_t value = 0;
        for (int i = 0; i < width; ++i)
            value |= static_cast<uint32_t>(at[intel ? i : width - 1 - i]) << (8 * i);
        return value;
    };
    const uint64_t directory = number(head.data() + 4, 4);
    if (directory + 2 <= head.size())
        return 0; // libexif has seen it
    const std::vector<uint8_t> count = source.bytes(directory, 2);
    if (count.size() < 2)
        return 0;
    constexpr uint32_t kTagOrientation = 0x0112;
    constexpr uint32_t kTypeShort = 3;
    const uint32_t entries = std::min<uint32_t>(number(count.data(), 2), 1024);
    const std::vector<uint8_t> table = source.bytes(directory + 2, entries * 12u);
    for (size_t at = 0; at + 12 <= table.size(); at += 12) {
        const uint8_t* entry = table.data() + at;
        if (number(entry, 2) == kTagOrientation && number(entry + 2, 2) == kTypeShort
            && number(entry + 4, 4) == 1) {
            const uint32_t value = number(entry + 8, 2);
            return value >= 1 && value <= 8 ? static_cast<int>(value) : 0;
        }
    }
    return 0;
}

// A TIFF-based file: its first 64 KiB as the EXIF block. Olympus and Panasonic
// raw files differ from TIFF only in the header's magic number.
PhotoMetadata tiffMetadata(ByteSource& source, Kind kind)
{
    std::vector<uint8_t> tiff = source.bytes(0, kExifWindow);
    if (tiff.size() < 8)
        return {};
    if (kind == Kind::Olympus || kind == Kind::Panasonic) {
        const bool intel = tiff[0] == 'I';
        tiff[2] = intel ? 0x2A : 0x00;
        tiff[3] = intel ? 0x00 : 0x2A;
    }
    PhotoMetadata metadata = metadataOfTiff(tiff.data(), tiff.size());
    if (metadata.orientation == 0)
        metadata.orientation = orientationOfFarDirectory(source, tiff);
    if (kind == Kind::Panasonic && !metadata.shot) {
        // A Panasonic raw file keeps its EXIF block in the JPEG preview it
        // carries near its start.
        for (size_t i = 8; i + 3 < tiff.size(); ++i) {
            if (tiff[i] == 0xFF && tiff[i + 1] == 0xD8 && tiff[i + 2] == 0xFF) {
                PhotoMetadata inPreview = jpegMetadata(source, i);
                if (inPreview.shot || !inPreview.make.empty()) {
                    if (inPreview.orientation == 0)
                        inPreview.orientation = metadata.orientation;
                    return inPreview;
                }
                break;
            }
        }
    }
    return metadata;
}

// libheif reads the boxes it needs through these, from the same source.
struct HeifStream {
    ByteSource* source;
    int64_t position = 0;
};

int64_t heifPosition(void* stream)
{
    return static_cast<HeifStream*>(stream)->position;
}

int heifRead(void* data, size_t size, void* stream)
{
    auto* s = static_cast<HeifStream*>(stream);
    if (s->position < 0)
        return 1;
    const size_t got =
        s->source->read(static_cast<uint64_t>(s->position), static_cast<uint8_t*>(data), size);
    if (got != size)
        return 1;
    s->position += static_cast<int64_t>(size);
    return 0;
}

int heifSeek(int64_t position, void* stream)
{
    auto* s = static_cast<HeifStream*>(stream);
    if (position < 0 || static_cast<uint64_t>(position) > s->source->size())
        return 1;
    s->position = position;
    return 0;
}

heif_reader_grow_status heifWaitForSize(int64_t target, void* stream)
{
    auto* s = static_cast<HeifStream*>(stream);
    return target >= 0 && static_cast<uint64_t>(target) <= s->source->size()
        ? heif_reader_grow_status_size_reached
        : heif_reader_grow_status_size_beyond_eof;
}

// The primary image's EXIF item; it starts with the offset of the TIFF
// structure inside it.
PhotoMetadata heifMetadata(ByteSource& source)
{
    static const heif_reader reader = {1, heifPosition, heifRead, heifSeek, heifWaitForSize};
    const Libheif& heif = libheif();
    HeifStream stream{&source};
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif.contextAlloc(),
                                                                          heif.contextFree);
    if (!context
        || heif.readFromReader(context.get(), &reader, &stream, nullptr).code
            != heif_error_Ok)
        return {};
    heif_image_handle* primary = nullptr;
    if (heif.primaryImageHandle(context.get(), &primary).code != heif_error_Ok)
        return {};
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> handle(
        primary, heif.handleRelease);
    PhotoMetadata metadata;
    heif_item_id id = 0;
    if (heif.listOfMetadataBlockIds(handle.get(), "Exif", &id, 1) == 1) {
        const size_t size = heif.metadataSize(handle.get(), id);
        if (size >= 4 && size <= kExifWindow + 4 + 64 * 1024) {
            std::vector<uint8_t> item(size);
            if (heif.metadata(handle.get(), id, item.data()).code == heif_error_Ok) {
                const uint32_t skip = bigEndian32(item.data());
                if (skip <= size - 4)
                    metadata = metadataOfTiff(item.data() + 4 + skip, size - 4 - skip);
            }
        }
    }
    metadata.containerOrients = true;
    return metadata;
}

PhotoMetadata metadataFrom(ByteSource& source)
{
    uint8_t head[64] = {};
    const size_t got = source.read(0, head, sizeof head);
    switch (kindOf(head, got)) {
    case Kind::Jpeg:
        return jpegMetadata(source, 0);
    case Kind::Tiff:
    case Kind::Olympus:
    case Kind::Panasonic:
        return tiffMetadata(source, kindOf(head, got));
    case Kind::Heif:
        return heifMetadata(source);
    case Kind::Unknown:
        break;
    }
    return {};
}

} // namespace

int PhotoMetadata::uprightOrientation() const
{
    if (containerOrients || orientation < 1 || orientation > 8)
        return 1;
    return orientation;
}

std::string PhotoMetadata::camera() const
{
    if (model.empty())
        return make;
    if (make.empty())
        return model;
    // "Canon" + "Canon EOS 40D", "NIKON CORPORATION" + "NIKON D70": the model
    // already names the maker.
    const std::string firstWord = make.substr(0, make.find(' '));
    // A whole word of the model, in any letter case.
    auto startsWith = [this](const std::string& prefix) {
        return model.size() >= prefix.size()
            && (model.size() == prefix.size() || model[prefix.size()] == ' ')
            && std::equal(prefix.begin(), prefix.end(), model.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a))
                       == std::tolower(static_cast<unsigned char>(b));
               });
    };
    if (startsWith(make) || startsWith(firstWord))
        return model;
    return make + " " + model;
}

PhotoMetadata photoMetadataFromExif(const uint8_t* tiff, size_t size)
{
    return metadataOfTiff(tiff, size);
}

PhotoMetadata photoMetadataFromBytes(const uint8_t* data, size_t size)
{
    MemorySource source(data, size);
    return metadataFrom(source);
}

PhotoMetadata ReadPhotoMetadata(const std::string& path)
{
    // A sort by shooting time reads this for every file, so it is four calls:
    // open, one look, one read of the start, close. Opening without waiting
    // keeps a FIFO or a device from blocking; only a regular file is read, and
    // a regular file's reads do not depend on that flag, so it stays set.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    PhotoMetadata metadata;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        FileSource source(fd, static_cast<uint64_t>(info.st_size));
        metadata = metadataFrom(source);
    }
    close(fd);
    return metadata;
}

} // namespace tarnvell::platform
