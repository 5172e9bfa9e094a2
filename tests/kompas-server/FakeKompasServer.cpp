// A stand-in KOMPAS for the Windows tests: an out-of-process automation
// server registered under KOMPAS's program identifiers. It answers the
// members the KOMPAS link calls, at their DispIDs and method-table places,
// writes one line per call with its arguments to a log file (the instance
// creations by program identifier and the queries for KOMPAS's interfaces
// too), and converts by writing a real one-page PDF at the target path, an
// A3 landscape sheet as a drawing gives (a source whose name holds "broken"
// fails to convert).
//
//   FakeKompasServer /regserver <log> [flags]   registers it, its log and
//                                      how it behaves:
//       /keep-running    the close-time answer: KOMPAS must not be ended
//       /no-converter    the converter comes back empty
//       /fail-convert    converting a source whose name holds "error"
//                        answers an error result
//   FakeKompasServer /unregserver      removes the registration
//   FakeKompasServer /run              runs as a KOMPAS started by the user
//   FakeKompasServer /wait-running     waits until KOMPAS is running
//   FakeKompasServer /stop             ends a running one
// COM starts it with -Embedding when a client creates an instance. Like
// KOMPAS, a running instance is registered under the identifier it was
// started as (the user's under "Kompas.Application.5") only.
#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "FakeKompas.h"
#include "FixturePdf.h"
#include "PlatformStream.h"

namespace {
const CLSID kNormalClass = {
    0x5e0c8b1a, 0x6f47, 0x4c2d, {0x9a, 0x1b, 0x3d, 0x2e, 0x7f, 0x8a, 0x9b, 0x10}};
const CLSID kInvisibleClass = {
    0x5e0c8b1a, 0x6f47, 0x4c2d, {0x9a, 0x1b, 0x3d, 0x2e, 0x7f, 0x8a, 0x9b, 0x11}};
const wchar_t kStopEvent[] = L"VellumoFakeKompasStop";

const wchar_t* const kProgIds[2] = {L"Kompas.Application.5", L"KSINVISIBLE.Application.5"};

std::wstring gLog;
bool gKeepRunning = false;
bool gNoConverter = false;
bool gFailConvert = false;
DWORD gThread = 0;

struct Parameters {
    LONG colorMode = 1;
    VARIANT_BOOL clipByFormat = VARIANT_TRUE;
    VARIANT_BOOL greyScale = VARIANT_FALSE;
    VARIANT_BOOL thinLines = VARIANT_FALSE;
    LONG resolution = 150;
} gParameters;

std::string Utf8(const wchar_t* text, size_t length) {
    return TextOfPath(std::filesystem::path(std::wstring(text, length)));
}

std::string Quoted(BSTR text) {
    return "s \"" + Utf8(text, SysStringLen(text)) + "\"";
}

std::string Argument(const VARIANT& value) {
    switch (value.vt) {
    case VT_I4:
        return "i " + std::to_string(value.lVal);
    case VT_I2:
        return "i2 " + std::to_string(value.iVal);
    case VT_BOOL:
        return "b " + std::to_string(value.boolVal);
    case VT_BSTR:
        return Quoted(value.bstrVal);
    default:
        return "vt" + std::to_string(value.vt);
    }
}

void Log(const std::string& line) {
    std::ofstream out(std::filesystem::path(gLog), std::ios::app | std::ios::binary);
    out << line << "\n";
}

std::string GuidText(REFGUID id) {
    wchar_t text[40];
    const int length = StringFromGUID2(id, text, 40);
    return Utf8(text, length > 0 ? size_t(length - 1) : 0);
}

HRESULT Out(VARIANT_BOOL* out, VARIANT_BOOL value) {
    *out = value;
    return S_OK;
}
HRESULT Out(LONG* out, LONG value) {
    *out = value;
    return S_OK;
}

// Reference counting and QueryInterface for an object with one interface I
// besides IUnknown. The first query for I is logged as "<name>.Query({IID})"
// when the object has a name (COM's stubs query again for what the client
// asked once).
template <typename I> class Unknown : public I {
public:
    explicit Unknown(const char* name = nullptr) : name_(name) {}
    virtual ~Unknown() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (name_ && iid == __uuidof(I) && !queried_) {
            queried_ = true;
            Log(std::string(name_) + ".Query(" + GuidText(iid) + ")");
        }
        if (iid == IID_IUnknown || iid == __uuidof(I)) {
            *out = static_cast<I*>(this);
            this->AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    const char* name_;
    bool queried_ = false;
    ULONG references_ = 1;
};

// A padding member where the real interface has one we do not use; the
// trailing static_assert makes a use read as a declaration ending in ";".
#define RESERVED(n)                                                                                \
    HRESULT STDMETHODCALLTYPE Reserved##n() override {                                             \
        return E_NOTIMPL;                                                                          \
    }                                                                                              \
    static_assert(true)

class FakeParameters final : public Unknown<IFakeParameters> {
public:
    FakeParameters() : Unknown("parameters") {}
    RESERVED(4);
    RESERVED(5);
    RESERVED(6);
    RESERVED(7);
    RESERVED(8);
    RESERVED(9);
    HRESULT STDMETHODCALLTYPE GetGreyScale(VARIANT_BOOL* v) override {
        return Get(10, v, gParameters.greyScale);
    }
    HRESULT STDMETHODCALLTYPE SetGreyScale(VARIANT_BOOL v) override {
        return Set(11, gParameters.greyScale, v, "b ");
    }
    HRESULT STDMETHODCALLTYPE GetResolution(LONG* v) override {
        return Get(12, v, gParameters.resolution);
    }
    HRESULT STDMETHODCALLTYPE SetResolution(LONG v) override {
        return Set(13, gParameters.resolution, v, "i ");
    }
    RESERVED(14);
    RESERVED(15);
    HRESULT STDMETHODCALLTYPE GetColorMode(LONG* v) override {
        return Get(16, v, gParameters.colorMode);
    }
    HRESULT STDMETHODCALLTYPE SetColorMode(LONG v) override {
        return Set(17, gParameters.colorMode, v, "i ");
    }
    HRESULT STDMETHODCALLTYPE GetThinLines(VARIANT_BOOL* v) override {
        return Get(18, v, gParameters.thinLines);
    }
    HRESULT STDMETHODCALLTYPE SetThinLines(VARIANT_BOOL v) override {
        return Set(19, gParameters.thinLines, v, "b ");
    }
    RESERVED(20);
    RESERVED(21);
    RESERVED(22);
    RESERVED(23);
    RESERVED(24);
    RESERVED(25);
    RESERVED(26);
    RESERVED(27);
    RESERVED(28);
    RESERVED(29);
    RESERVED(30);
    RESERVED(31);
    RESERVED(32);
    RESERVED(33);
    RESERVED(34);
    RESERVED(35);
    RESERVED(36);
    RESERVED(37);
    RESERVED(38);
    RESERVED(39);
    RESERVED(40);
    RESERVED(41);
    RESERVED(42);
    RESERVED(43);
    RESERVED(44);
    RESERVED(45);
    RESERVED(46);
    RESERVED(47);
    HRESULT STDMETHODCALLTYPE GetClipByFormat(VARIANT_BOOL* v) override {
        return Get(48, v, gParameters.clipByFormat);
    }
    HRESULT STDMETHODCALLTYPE SetClipByFormat(VARIANT_BOOL v) override {
        return Set(49, gParameters.clipByFormat, v, "b ");
    }

private:
    template <typename T> static HRESULT Get(int position, T* out, T value) {
        Log("parameters[" + std::to_string(position) + "]() = " + std::to_string(value));
        return Out(out, value);
    }
    template <typename T> static HRESULT Set(int position, T& field, T value, const char* kind) {
        Log("parameters[" + std::to_string(position) + "](" + kind + std::to_string(value) + ")");
        field = value;
        return S_OK;
    }
};

// One A3 landscape sheet with a frame, as KOMPAS writes a drawing.
std::string SheetPdf() {
    FixturePdf pdf;
    pdf.Object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    pdf.Object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    pdf.Object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1191 842] /Contents 4 0 R >>");
    pdf.Stream(4, "", "14 14 1163 814 re S");
    return pdf.Finish("/Root 1 0 R");
}

class FakeConverter final : public Unknown<IFakeConverter> {
public:
    RESERVED(4);
    RESERVED(5);
    RESERVED(6);
    RESERVED(7);
    RESERVED(8);
    RESERVED(9);
    RESERVED(10);
    RESERVED(11);
    HRESULT STDMETHODCALLTYPE Parameters(LONG kind, IFakeParameters** out) override {
        Log("converter[12](i " + std::to_string(kind) + ")");
        *out = new FakeParameters;
        return S_OK;
    }
    RESERVED(13);

    HRESULT STDMETHODCALLTYPE Convert(BSTR source, BSTR target, LONG a, LONG b,
                                      LONG* result) override {
        Log("converter[14](" + Quoted(source) + ", " + Quoted(target) + ", i " + std::to_string(a) +
            ", i " + std::to_string(b) + ")");
        const std::string name = Utf8(source, SysStringLen(source));
        *result = 0;
        if (gFailConvert && name.find("error") != std::string::npos) return E_FAIL;
        if (name.find("broken") != std::string::npos) return S_OK;
        std::ofstream out(std::filesystem::path(std::wstring(target, SysStringLen(target))),
                          std::ios::binary);
        out << SheetPdf();
        *result = out ? 1 : 0;
        return S_OK;
    }
};

class FakeApplication final : public Unknown<IFakeApplication> {
public:
    FakeApplication() : Unknown("application") {}
    RESERVED(4);
    RESERVED(5);
    RESERVED(6);
    RESERVED(7);
    RESERVED(8);
    RESERVED(9);
    RESERVED(10);
    RESERVED(11);
    RESERVED(12);
    HRESULT STDMETHODCALLTYPE KeepRunning(VARIANT_BOOL* out) override {
        Log("application[13]()");
        return Out(out, gKeepRunning ? VARIANT_TRUE : VARIANT_FALSE);
    }
    RESERVED(14);
    RESERVED(15);
    RESERVED(16);
    RESERVED(17);
    RESERVED(18);
    RESERVED(19);
    RESERVED(20);
    RESERVED(21);
    RESERVED(22);
    HRESULT STDMETHODCALLTYPE Converter(VARIANT path, IFakeConverter** out) override {
        Log("application[23](variant " + Argument(path) + ")");
        *out = gNoConverter ? nullptr : new FakeConverter;
        return S_OK;
    }
    RESERVED(24);
    RESERVED(25);
    HRESULT STDMETHODCALLTYPE SetMode(LONG mode) override {
        Log("application[26](i " + std::to_string(mode) + ")");
        return S_OK;
    }
};

// The application object, late bound.
class FakeKompasObject final : public Unknown<IDispatch> {
public:
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO*, UINT*) override {
        std::string line = "kompas#" + std::to_string(id) + "(";
        for (UINT i = params->cArgs; i-- > 0;) // dispatch arguments come last first
            line += Argument(params->rgvarg[i]) + (i ? ", " : "");
        Log(line + ")");
        switch (id) {
        case 103:
            if (result) {
                result->vt = VT_UNKNOWN;
                result->punkVal = static_cast<IUnknown*>(new FakeApplication);
            }
            return S_OK;
        case 45:
            if (result) {
                result->vt = VT_BSTR;
                result->bstrVal = SysAllocString(L"C:\\Program Files\\KOMPAS\\Bin");
            }
            return S_OK;
        case 82:
            PostThreadMessageW(gThread, WM_QUIT, 0, 0);
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }
};

IDispatch* gKompas = nullptr;
const CLSID* const kClasses[2] = {&kNormalClass, &kInvisibleClass};
DWORD gActive[2] = {0, 0};
bool gWantRunning[2] = {false, false};

// Announces the application object as running under the identifiers it was
// started as. Wine keeps the running-object table in a service that may
// still be starting: what failed is tried again from the message loop.
bool RegisterRunning() {
    bool all = true;
    for (int i = 0; i < 2; ++i) {
        if (gWantRunning[i] && !gActive[i] &&
            FAILED(RegisterActiveObject(gKompas, *kClasses[i], ACTIVEOBJECT_STRONG, &gActive[i])))
            gActive[i] = 0;
        all = all && (!gWantRunning[i] || gActive[i]);
    }
    return all;
}

// The class object of one program identifier.
class Factory final : public Unknown<IClassFactory> {
public:
    explicit Factory(int kind) : kind_(kind) {}
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        Log("CreateInstance(\"" + Utf8(kProgIds[kind_], wcslen(kProgIds[kind_])) + "\")");
        gWantRunning[kind_] = true;
        RegisterRunning();
        return gKompas->QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    int kind_;
};

void SetKey(const std::wstring& key, const std::wstring& value) {
    HKEY handle;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + key).c_str(), 0, nullptr, 0,
                        KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

std::wstring ClassText(const CLSID& id) {
    wchar_t text[40];
    StringFromGUID2(id, text, 40);
    return text;
}

int Register(const std::wstring& self, const std::wstring& log, const std::wstring& flags) {
    const std::wstring command = L"\"" + self + L"\" /log \"" + log + L"\"" + flags;
    for (int i = 0; i < 2; ++i) {
        SetKey(std::wstring(kProgIds[i]) + L"\\CLSID", ClassText(*kClasses[i]));
        SetKey(L"CLSID\\" + ClassText(*kClasses[i]) + L"\\LocalServer32", command);
    }
    // The type library marshals the interfaces between processes.
    const std::wstring library = std::filesystem::path(self).replace_filename(L"FakeKompas.tlb");
    ITypeLib* typeLibrary = nullptr;
    if (FAILED(LoadTypeLibEx(library.c_str(), REGKIND_REGISTER, &typeLibrary))) return 1;
    typeLibrary->Release();
    return 0;
}

int Unregister() {
    for (int i = 0; i < 2; ++i) {
        for (const std::wstring& key :
             {std::wstring(kProgIds[i]), L"CLSID\\" + ClassText(*kClasses[i])}) {
            const LSTATUS status =
                RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + key).c_str());
            if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return 1;
        }
    }
    return 0;
}

// Polls for up to two minutes, giving the exit code: a first start in a new
// Wine prefix also brings up Wine's own services, slow on a busy machine.
template <typename Step> int Poll(Step step) {
    for (int i = 0; i < 1200; ++i) {
        if (step()) return 0;
        Sleep(100);
    }
    return 1;
}

int WaitRunning() {
    return Poll([] {
        IUnknown* running = nullptr;
        if (FAILED(GetActiveObject(kNormalClass, nullptr, &running))) return false;
        running->Release();
        return true;
    });
}

// The server may not have made its stop event yet: waits for it.
int Stop() {
    return Poll([] {
        HANDLE stop = OpenEventW(EVENT_MODIFY_STATE, FALSE, kStopEvent);
        if (!stop) return false;
        SetEvent(stop);
        CloseHandle(stop);
        return true;
    });
}

int Serve(bool embedded) {
    gThread = GetCurrentThreadId();
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, kStopEvent);
    gKompas = new FakeKompasObject;
    DWORD cookies[2] = {0, 0};
    Factory* factories[2] = {new Factory(0), new Factory(1)};
    // The user's KOMPAS runs under the normal identifier.
    if (!embedded) gWantRunning[0] = true;
    // Registers what is still missing; true once everything is.
    auto registered = [&] {
        if (!embedded) return RegisterRunning();
        for (int i = 0; i < 2; ++i)
            if (!cookies[i] &&
                FAILED(CoRegisterClassObject(*kClasses[i], factories[i], CLSCTX_LOCAL_SERVER,
                                             REGCLS_MULTIPLEUSE, &cookies[i])))
                cookies[i] = 0;
        return cookies[0] && cookies[1] && RegisterRunning();
    };
    for (;;) {
        const DWORD wait = registered() ? INFINITE : 100;
        const DWORD woken = MsgWaitForMultipleObjects(1, &stop, FALSE, wait, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0) break;
        MSG message;
        bool quit = false;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) quit = true;
            DispatchMessageW(&message);
        }
        if (quit) break;
    }
    for (DWORD cookie : gActive)
        if (cookie) RevokeActiveObject(cookie, nullptr);
    for (DWORD cookie : cookies)
        if (cookie) CoRevokeClassObject(cookie);
    CloseHandle(stop);
    return 0;
}
} // namespace

int wmain(int argc, wchar_t** argv) {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    bool embedded = false, run = false;
    int code = 0;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument == L"/log" && i + 1 < argc)
            gLog = argv[++i];
        else if (argument == L"/keep-running")
            gKeepRunning = true;
        else if (argument == L"/no-converter")
            gNoConverter = true;
        else if (argument == L"/fail-convert")
            gFailConvert = true;
        else if (argument == L"/run")
            run = true;
        else if (argument.find(L"Embedding") != std::wstring::npos)
            embedded = true;
        else if (argument == L"/regserver" && i + 1 < argc) {
            std::wstring flags;
            for (int j = i + 2; j < argc; ++j)
                flags += L" " + std::wstring(argv[j]);
            return Register(self, argv[i + 1], flags);
        } else if (argument == L"/unregserver")
            return Unregister();
        else if (argument == L"/wait-running")
            code = WaitRunning();
        else if (argument == L"/stop")
            code = Stop();
    }
    if (run || embedded) {
        if (gLog.empty()) gLog = std::filesystem::path(self).replace_filename(L"calls.log");
        code = Serve(embedded);
    }
    CoUninitialize();
    return code;
}
