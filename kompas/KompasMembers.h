// What the KOMPAS link uses of KOMPAS: its program identifiers, the interface
// identifiers, the dispatch identifiers of the application object and the
// method positions in the interface tables (counted from 1, the three IUnknown
// methods first). The fake server answers the same members.
#pragma once

namespace KompasMembers {
inline constexpr char kProgId[] = "Kompas.Application.5";
inline constexpr char kInvisibleProgId[] = "KSINVISIBLE.Application.5";
inline constexpr char kApplicationIid[] = "{6A2EFAF7-8254-45A5-9DC8-2213F16AF5D7}";
inline constexpr char kParametersIid[] = "{1BF78A7C-E274-4B61-8771-EBD0542E8F04}";
inline constexpr char kConverterLibrary[] = "Pdf2d.dll";

// Application object, late bound.
inline constexpr int kDispApplication = 103; // -> object with the application interface
inline constexpr int kDispFolder = 45;       // (folder kind) -> folder path
inline constexpr int kDispQuit = 82;         // ends KOMPAS
inline constexpr int kLibraryFolder = 5;     // folder kind of the converter library

// Application interface.
inline constexpr int kAppKeepRunning = 13; // -> boolean; true: KOMPAS must not be ended
inline constexpr int kAppConverter = 23;   // (library path, boxed) -> converter or empty
inline constexpr int kAppMode = 26;        // (mode) -> nothing
inline constexpr int kModeBatch = 2;
inline constexpr int kModeNormal = 0;

// Converter.
inline constexpr int kConverterParameters = 12; // (0) -> object with the parameters interface
inline constexpr int kConverterConvert = 14;    // (source, target, 0, 0) -> 0 on failure

// Parameters interface: the position reads, the next one writes.
inline constexpr int kParGreyScale = 10;
inline constexpr int kParResolution = 12;
inline constexpr int kParColorMode = 16;
inline constexpr int kParThinLines = 18;
inline constexpr int kParClipByFormat = 48;
} // namespace KompasMembers
