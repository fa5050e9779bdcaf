/*
 * Finds the whole-number window scale of the desktop. An override, when set, answers first;
 * otherwise, on Linux and BSD, the XSETTINGS property is fetched from the X server and parsed for
 * one integer setting, and other platforms report none. Every failure on the way ends as an empty
 * optional, which becomes a scale of 1. The parser works on a plain memory block and needs no
 * display.
 */
#include "DesktopScale.h"

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace kvedit
{

namespace
{
    // The one slot that desktopWindowScale reads and ScopedDesktopScaleOverride swaps; as a
    // function-local static it is built on first use.
    DesktopScaleSource& scaleOverride()
    {
        static DesktopScaleSource source;
        return source;
    }

    /** Reads the protocol's fields in the byte order its header names, never past the end. */
    class XSettingsReader
    {
    public:
        explicit XSettingsReader (const juce::MemoryBlock& block)
            : data (static_cast<const juce::uint8*> (block.getData())), size (block.getSize())
        {
            // The size test keeps an empty block from being read here; its first skip then fails.
            bigEndian = size > 0 && data[0] == 1;
        }

        void skip (size_t n)
        {
            if (has (n))
                position += n;
            else
                failed();
        }

        /** An unsigned field of 8, 16 or 32 bits. */
        template <typename Unsigned>
        std::optional<Unsigned> field()
        {
            // A failed read leaves the position alone but clears the good flag for the reader's
            // lifetime, so callers may read several fields and check ok() once.
            if (! has (sizeof (Unsigned)))
            {
                failed();
                return std::nullopt;
            }

            const auto* p = data + position;
            position += sizeof (Unsigned);

            if constexpr (sizeof (Unsigned) == 1)
                return *p;
            else if constexpr (sizeof (Unsigned) == 2)
                return (Unsigned) (bigEndian ? juce::ByteOrder::bigEndianShort (p) : juce::ByteOrder::littleEndianShort (p));
            else
                return (Unsigned) (bigEndian ? juce::ByteOrder::bigEndianInt (p) : juce::ByteOrder::littleEndianInt (p));
        }

        /** A text of that many bytes, padded to a multiple of four. */
        std::optional<juce::String> text (size_t length)
        {
            // A length of 23 takes 24 bytes and a length of 0 takes none. The padding is checked
            // and skipped with the text but left out of the result.
            const auto padded = (length + 3) & ~(size_t) 3;

            if (! has (padded))
            {
                failed();
                return std::nullopt;
            }

            const juce::String result (juce::CharPointer_UTF8 (reinterpret_cast<const char*> (data + position)),
                                       juce::CharPointer_UTF8 (reinterpret_cast<const char*> (data + position + length)));
            position += padded;
            return result;
        }

        bool ok() const noexcept    { return good; }

    private:
        // Compares against the bytes left rather than adding n to the position, so a huge n cannot
        // wrap around and pass.
        bool has (size_t n) const noexcept    { return good && n <= size - juce::jmin (size, position); }
        void failed() noexcept                { good = false; }

        const juce::uint8* data;
        size_t size, position = 0;
        bool bigEndian = false, good = true;
    };
}

// Walks the settings in order and returns the first integer one with the given name; a setting of
// another type under that name is passed over. Damage further on in the block does not matter once
// a match is found.
std::optional<int> xsettingsInteger (const juce::MemoryBlock& block, const juce::String& name)
{
    XSettingsReader in (block);

    // Byte order and padding, the serial, then the settings.
    in.skip (4);
    in.field<juce::uint32>();
    const auto count = in.field<juce::uint32>();

    // The count comes from the data, so ok() also ends the loop when the block runs out before the
    // count does.
    for (juce::uint32 i = 0; in.ok() && count.has_value() && i < *count; ++i)
    {
        const auto type = in.field<juce::uint8>();
        in.skip (1);
        const auto nameLength = in.field<juce::uint16>();
        const auto settingName = in.text (nameLength.value_or (0));
        in.field<juce::uint32>();    // the serial it last changed at

        if (! in.ok())
            break;

        switch (type.value_or (0xff))
        {
            case 0:     // integer
            {
                // Read unsigned and then cast, so 0xffffffff comes back as -1.
                const auto value = in.field<juce::uint32>();

                if (value.has_value() && settingName == name)
                    return (int) (juce::int32) *value;

                break;
            }

            case 1:     // string
                // If the length cannot be read, the reader has already failed, so the 0 only
                // stands in until the loop ends.
                in.text (in.field<juce::uint32>().value_or (0));
                break;

            case 2:     // colour: four 16-bit channels
                in.skip (8);
                break;

            default:
                // The length of an unknown type's value is unknown, so the start of the next
                // setting cannot be found.
                return std::nullopt;
        }
    }

    return std::nullopt;
}

namespace
{
   #if JUCE_LINUX || JUCE_BSD
    // The framework loads the X library at run time too; so does this, for the few calls it needs.
    std::optional<int> readDesktopScalingFactor()
    {
        using XID = unsigned long;
        using OpenDisplay = void* (*) (const char*);
        using CloseDisplay = int (*) (void*);
        using DefaultScreen = int (*) (void*);
        using InternAtom = XID (*) (void*, const char*, int);
        using GetSelectionOwner = XID (*) (void*, XID);
        using GetWindowProperty = int (*) (void*, XID, XID, long, long, int, XID, XID*, int*, unsigned long*, unsigned long*, unsigned char**);
        using Free = int (*) (void*);

        // Loaded on the first call and kept for the life of the process; a failed load is
        // remembered too and not tried again.
        static auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (x11 == nullptr)
            return std::nullopt;

        const auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        const auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));
        const auto defaultScreen = reinterpret_cast<DefaultScreen> (dlsym (x11, "XDefaultScreen"));
        const auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));
        const auto getSelectionOwner = reinterpret_cast<GetSelectionOwner> (dlsym (x11, "XGetSelectionOwner"));
        const auto getWindowProperty = reinterpret_cast<GetWindowProperty> (dlsym (x11, "XGetWindowProperty"));
        const auto xFree = reinterpret_cast<Free> (dlsym (x11, "XFree"));

        if (openDisplay == nullptr || closeDisplay == nullptr || defaultScreen == nullptr || internAtom == nullptr
             || getSelectionOwner == nullptr || getWindowProperty == nullptr || xFree == nullptr)
            return std::nullopt;

        // A null name picks the display from the DISPLAY environment variable. This connection is
        // separate from the framework's, and every path after it must reach closeDisplay.
        auto* display = openDisplay (nullptr);

        if (display == nullptr)
            return std::nullopt;

        std::optional<int> factor;
        // The settings manager owns one selection per screen, such as _XSETTINGS_S0 for screen 0.
        // An owner of 0 means no manager is running, and the factor stays empty.
        const auto selection = "_XSETTINGS_S" + juce::String (defaultScreen (display));
        const auto settingsAtom = internAtom (display, "_XSETTINGS_SETTINGS", 0);

        if (const auto owner = getSelectionOwner (display, internAtom (display, selection.toRawUTF8(), 0)); owner != 0)
        {
            // The length passed below counts 32-bit units, so 1 << 20 allows up to 4 MiB.
            XID actualType = 0;
            int actualFormat = 0;
            unsigned long items = 0, remaining = 0;
            unsigned char* bytes = nullptr;

            // 0 is Success; the settings are 8-bit data of their own type.
            if (getWindowProperty (display, owner, settingsAtom, 0, 1 << 20, 0, settingsAtom,
                                   &actualType, &actualFormat, &items, &remaining, &bytes) == 0
                 && bytes != nullptr)
            {
                // The call also succeeds when the property is missing or of another type, so both
                // are checked. With format 8, items is a count of bytes.
                if (actualType == settingsAtom && actualFormat == 8)
                    factor = xsettingsInteger (juce::MemoryBlock (bytes, items), "Gdk/WindowScalingFactor");

                // The memory belongs to Xlib and is released whether or not it was parsed; the
                // MemoryBlock holds its own copy.
                xFree (bytes);
            }
        }

        closeDisplay (display);
        return factor;
    }
   #else
    std::optional<int> readDesktopScalingFactor()   { return std::nullopt; }
   #endif
}

float desktopWindowScale()
{
    // The override's value is returned as it is, without the limits below.
    if (auto& source = scaleOverride())
        return source();

    // Factors beyond four are no desktop's; they would make a window no screen holds.
    const auto factor = readDesktopScalingFactor().value_or (1);
    // A missing factor gives 1, and so does a 0 or a negative one; 7 gives 4.
    return (float) juce::jlimit (1, 4, factor);
}

// Keeps the source it replaces, so overrides can nest, provided they are destroyed in the reverse
// order of their creation.
ScopedDesktopScaleOverride::ScopedDesktopScaleOverride (DesktopScaleSource source)
    : previous (std::exchange (scaleOverride(), std::move (source)))
{
}

ScopedDesktopScaleOverride::~ScopedDesktopScaleOverride()
{
    scaleOverride() = std::move (previous);
}

} // namespace kvedit
