// A stand-in KOMPAS for the Windows tests: an out-of-process automation
// server registered under KOMPAS's program identifiers. It answers the
// members the KOMPAS link calls, at their DispIDs and method-table places,
// writes one line per call with its arguments to a log file, and converts by
// writing a real one-page PDF at the target path (a source whose name holds
// "broken" fails to convert).
//
//   FakeKompasServer /regserver <log> [/keep-running]   registers it, its
//                                      log and its close-time answer
//   FakeKompasServer /run              runs as a KOMPAS started by the user
//   FakeKompasServer /wait-running     waits until KOMPAS is running
//   FakeKompasServer /stop             ends a running one
// COM starts it with -Embedding when a client creates an instance.
#include <windows.h>

#include <oleauto.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "BlankTemplate.h"
#include "FakeKompas.h"
#include "PlatformStream.h"

namespace {
const CLSID kNormalClass = {
    0x5e0c8b1a, 0x6f47, 0x4c2d, {0x9a, 0x1b, 0x3d, 0x2e, 0x7f, 0x8a, 0x9b, 0x10}};
const CLSID kInvisibleClass = {
    0x5e0c8b1a, 0x6f47, 0x4c2d, {0x9a, 0x1b, 0x3d, 0x2e, 0x7f, 0x8a, 0x9b, 0x11}};
const wchar_t kStopEvent[] = L"VellumoFakeKompasStop";

std::wstring gLog;
bool gKeepRunning = false;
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

HRESULT Out(VARIANT_BOOL* out, VARIANT_BOOL value) {
    *out = value;
    return S_OK;
}
HRESULT Out(LONG* out, LONG value) {
    *out = value;
    return S_OK;
}

// Reference counting and QueryInterface for an object with one interface I
// besides IUnknown.
template <typename I> class Unknown : public I {
public:
    virtual ~Unknown() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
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
        if (name.find("broken") != std::string::npos) return S_OK;
        std::ofstream out(std::filesystem::path(std::wstring(target, SysStringLen(target))),
                          std::ios::binary);
        out << BlankTemplatePdf();
        *result = out ? 1 : 0;
        return S_OK;
    }
};

class FakeApplication final : public Unknown<IFakeApplication> {
public:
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
        *out = new FakeConverter;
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
bool gWantRunning = false;

// Announces the application object as running under both identifiers.
// Wine keeps the running-object table in a service that may still be
// starting: what failed is tried again from the message loop.
bool RegisterRunning() {
    gWantRunning = true;
    for (int i = 0; i < 2; ++i)
        if (!gActive[i] &&
            FAILED(RegisterActiveObject(gKompas, *kClasses[i], ACTIVEOBJECT_STRONG, &gActive[i])))
            gActive[i] = 0;
    return gActive[0] && gActive[1];
}

class Factory final : public Unknown<IClassFactory> {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        RegisterRunning();
        return gKompas->QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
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

int Register(const std::wstring& self, const std::wstring& log, bool keepRunning) {
    const std::wstring command =
        L"\"" + self + L"\" /log \"" + log + L"\"" + (keepRunning ? L" /keep-running" : L"");
    const std::pair<const wchar_t*, CLSID> classes[] = {
        {L"Kompas.Application.5", kNormalClass}, {L"KSINVISIBLE.Application.5", kInvisibleClass}};
    for (const auto& [progId, id] : classes) {
        SetKey(std::wstring(progId) + L"\\CLSID", ClassText(id));
        SetKey(L"CLSID\\" + ClassText(id) + L"\\LocalServer32", command);
    }
    // The type library marshals the interfaces between processes.
    const std::wstring library = std::filesystem::path(self).replace_filename(L"FakeKompas.tlb");
    ITypeLib* typeLibrary = nullptr;
    if (FAILED(LoadTypeLibEx(library.c_str(), REGKIND_REGISTER, &typeLibrary))) return 1;
    typeLibrary->Release();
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
    Factory* factory = new Factory;
    // Registers what is still missing; true once everything is.
    auto registered = [&] {
        if (!embedded) return RegisterRunning();
        for (int i = 0; i < 2; ++i)
            if (!cookies[i] &&
                FAILED(CoRegisterClassObject(*kClasses[i], factory, CLSCTX_LOCAL_SERVER,
                                             REGCLS_MULTIPLEUSE, &cookies[i])))
                cookies[i] = 0;
        return cookies[0] && cookies[1] && (!gWantRunning || RegisterRunning());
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
        else if (argument == L"/run")
            run = true;
        else if (argument.find(L"Embedding") != std::wstring::npos)
            embedded = true;
        else if (argument == L"/regserver" && i + 1 < argc)
            return Register(self, argv[i + 1],
                            i + 2 < argc && std::wstring(argv[i + 2]) == L"/keep-running");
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
