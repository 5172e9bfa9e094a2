/*
 * Turns AutoValue arguments into what COM expects, makes the call, and turns the answer back into
 * an AutoValue or an exception. ComAutomation supplies the first ComObject; further ones come from
 * Query, Invoke and Call, each owning a reference of its own. Invoke goes through Variant in both
 * directions, while Call picks a typed table call by the text of CallSignature. Failure codes of
 * these three raise EAutomationError; SameObject answers false instead, and a failed lookup or
 * start in ComAutomation gives nullptr.
 */
#ifdef _WIN32

#include "ComAutomation.h"

// windows.h first: the other system headers build on its types.
#include <windows.h>

#include <oleauto.h>

#include <charconv>

#include "AutomationError.h"
#include "ComRef.h"
#include "WideString.h"

namespace {
// wchar_t has 16 bits on Windows, so the UTF-16 units are reread in place. The pointer dies with
// text: a temporary passed here lasts only to the end of the calling expression.
const wchar_t* Wide(const std::u16string& text) {
    return reinterpret_cast<const wchar_t*>(text.c_str());
}

// The unsigned cast makes a failure code, negative as an HRESULT, print in its familiar form:
// -2147467259 gives 0x80004005.
std::string HexCode(HRESULT code) {
    char buffer[16];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, static_cast<unsigned long>(code), 16).ptr;
    return "0x" + std::string(buffer, end);
}

// FAILED tests only the sign, so success codes other than S_OK, such as S_FALSE, pass.
void Check(HRESULT code) {
    if (FAILED(code)) throw EAutomationError("Automation error " + HexCode(code));
}

// A string of the automation server's kind, freed at the end of the scope.
class Bstr {
public:
    explicit Bstr(const std::u16string& text)
        : bstr_(SysAllocStringLen(Wide(text), static_cast<UINT>(text.size()))) {
        if (!bstr_) throw EAutomationError("Out of memory for an automation string");
    }
    ~Bstr() { SysFreeString(bstr_); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    BSTR Get() const { return bstr_; }

private:
    BSTR bstr_;
};

// An automation variant, cleared at the end of the scope.
class Variant {
public:
    // Sets VT_EMPTY, because VariantClear in the destructor reads the type tag.
    Variant() { VariantInit(&variant_); }
    explicit Variant(const AutoValue& value);
    ~Variant() { VariantClear(&variant_); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;
    VARIANT& Get() { return variant_; }
    AutoValue Value() const;

private:
    VARIANT variant_;
};

class ComObject final : public AutoObject {
public:
    // Takes over one reference of unknown.
    explicit ComObject(IUnknown* unknown) : unknown_(unknown) {}
    // Calls into COM, so it must run before ComAutomation leaves COM on this thread.
    ~ComObject() override { unknown_->Release(); }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    AutoValue Invoke(int dispId, const std::vector<AutoValue>& args) override;
    AutoObjectRef Query(const std::string& iid) override;
    bool SameObject(AutoObject& other) override;
    AutoValue Call(int position, const std::vector<AutoValue>& args, AutoKind result) override;

private:
    IUnknown* unknown_;
};

// Takes over the caller's reference, as ComObject does; a null pointer becomes the empty value.
AutoValue ObjectValue(IUnknown* unknown) {
    return unknown ? AutoValue::Object(std::make_shared<ComObject>(unknown)) : AutoValue();
}

Variant::Variant(const AutoValue& value) {
    VariantInit(&variant_);
    switch (value.Kind()) {
    case akEmpty:
        break;
    case akBool:
        variant_.vt = VT_BOOL;
        variant_.boolVal = value.AsRawBool();
        break;
    case akInt:
        variant_.vt = VT_I4;
        variant_.lVal = value.AsInt();
        break;
    case akString: {
        const std::u16string& text = value.AsWide();
        variant_.bstrVal = SysAllocStringLen(Wide(text), static_cast<UINT>(text.size()));
        // No destructor runs after a throw in a constructor, so the variant must hold nothing at
        // this point.
        if (!variant_.bstrVal) throw EAutomationError("Out of memory for an automation string");
        variant_.vt = VT_BSTR;
        break;
    }
    case akObject:
        throw EAutomationError("Objects are not passed to automation calls");
    }
}

AutoValue Variant::Value() const {
    switch (variant_.vt) {
    case VT_EMPTY:
        return {};
    case VT_BOOL:
        return AutoValue::RawBool(variant_.boolVal);
    case VT_I2:
        return AutoValue::Int(variant_.iVal);
    case VT_I4:
        return AutoValue::Int(variant_.lVal);
    case VT_BSTR: {
        // By COM convention a null BSTR is an empty string. Others are copied by their stored
        // length, which keeps embedded zeros.
        if (!variant_.bstrVal) return AutoValue::Wide(u"");
        const auto* text = reinterpret_cast<const char16_t*>(variant_.bstrVal);
        return AutoValue::Wide(std::u16string(text, SysStringLen(variant_.bstrVal)));
    }
    case VT_DISPATCH:
    case VT_UNKNOWN: {
        IUnknown* unknown = variant_.punkVal; // the same member for both kinds
        // The variant releases its own reference when cleared, so the new ComObject needs a second
        // one; without it the object would be released once too often.
        if (unknown) unknown->AddRef();
        return ObjectValue(unknown);
    }
    default:
        throw EAutomationError("Unsupported automation result of type " +
                               std::to_string(variant_.vt));
    }
}

AutoValue ComObject::Invoke(int dispId, const std::vector<AutoValue>& args) {
    ComRef<IDispatch> dispatch;
    // unknown_ may be some other interface obtained through Query, so the dispatch interface is
    // asked for on each call.
    Check(unknown_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(dispatch.Out())));
    // Dispatch arguments go in reverse order.
    std::vector<std::unique_ptr<Variant>> held;
    // These are plain bitwise copies that own nothing. The strings belong to held, which must
    // therefore outlive the call and frees each of them once. Arguments {a, b} end up as params[0]
    // = b and params[1] = a.
    std::vector<VARIANT> params;
    for (auto arg = args.rbegin(); arg != args.rend(); ++arg) {
        held.push_back(std::make_unique<Variant>(*arg));
        params.push_back(held.back()->Get());
    }
    DISPPARAMS dispParams{params.data(), nullptr, static_cast<UINT>(params.size()), 0};
    Variant result;
    EXCEPINFO exception{};
    // A method that answers a value may be declared as a property by the
    // server; asking for either finds it.
    const HRESULT code = dispatch.Get()->Invoke(dispId, IID_NULL, LOCALE_USER_DEFAULT,
                                                DISPATCH_METHOD | DISPATCH_PROPERTYGET, &dispParams,
                                                &result.Get(), &exception, nullptr);
    if (code == DISP_E_EXCEPTION) {
        // A server may postpone filling in the details until asked, so this comes before any field
        // is read.
        if (exception.pfnDeferredFillIn) exception.pfnDeferredFillIn(&exception);
        std::string message = "Automation error " + HexCode(exception.scode);
        if (exception.bstrDescription) {
            const auto* text = reinterpret_cast<const char16_t*>(exception.bstrDescription);
            message = Utf16ToUtf8(std::u16string(text, SysStringLen(exception.bstrDescription)));
        }
        // The three strings are the caller's to free; the description has been copied into message
        // by now.
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
        throw EAutomationError(message);
    }
    Check(code);
    return result.Value();
}

AutoObjectRef ComObject::Query(const std::string& iid) {
    IID id;
    Check(IIDFromString(Wide(Utf8ToUtf16(iid)), &id));
    // Typed as IUnknown, but it will point to the method table of the interface id, and that is
    // the table in which Call on the new object counts positions. QueryInterface has already added
    // the reference that ComObject takes over.
    IUnknown* unknown = nullptr;
    Check(unknown_->QueryInterface(id, reinterpret_cast<void**>(&unknown)));
    return std::make_shared<ComObject>(unknown);
}

bool ComObject::SameObject(AutoObject& other) {
    auto* com = dynamic_cast<ComObject*>(&other);
    if (!com) return false;
    ComRef<IUnknown> mine, theirs;
    if (FAILED(unknown_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(mine.Out()))) ||
        FAILED(com->unknown_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(theirs.Out()))))
        return false;
    // COM promises one stable pointer per object only for IUnknown; pointers to other interfaces
    // of the same object may differ.
    return mine.Get() == theirs.Get();
}

// Calls the method at position (from 1) of the interface table of object
// with the given argument types; the out value, if any, is the last argument.
template <typename... Args> HRESULT CallSlot(IUnknown* object, int position, Args... args) {
    using Method = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, Args...);
    // A COM interface pointer leads to a word that holds the address of its method table.
    void** table = *reinterpret_cast<void***>(object);
    // Position 4 is index 3, the first method after QueryInterface, AddRef and Release. The
    // compiler cannot check the cast: position and the exact argument types must fit the
    // interface, which is why callers convert to LONG and VARIANT_BOOL.
    return reinterpret_cast<Method>(table[position - 1])(object, args...);
}

// The method tables of KOMPAS's interfaces are not declared here member by
// member; each call names its position and its signature is one of the few
// the link needs.
AutoValue ComObject::Call(int position, const std::vector<AutoValue>& args, AutoKind result) {
    // One integer argument and an object result give "i>o". A match also fixes the number of
    // arguments, so the branches index args without a size check.
    const std::string signature = CallSignature(args, result);
    if (signature == ">b") {
        VARIANT_BOOL out = 0;
        Check(CallSlot(unknown_, position, &out));
        return AutoValue::RawBool(out);
    }
    if (signature == ">i") {
        LONG out = 0;
        Check(CallSlot(unknown_, position, &out));
        return AutoValue::Int(out);
    }
    if (signature == "b>") {
        Check(CallSlot(unknown_, position, static_cast<VARIANT_BOOL>(args[0].AsRawBool())));
        return {};
    }
    if (signature == "i>") {
        Check(CallSlot(unknown_, position, static_cast<LONG>(args[0].AsInt())));
        return {};
    }
    if (signature == "i>o") {
        IUnknown* out = nullptr;
        Check(CallSlot(unknown_, position, static_cast<LONG>(args[0].AsInt()), &out));
        return ObjectValue(out);
    }
    if (signature == "v>o") {
        // The VARIANT itself is passed by value, but its content stays owned by in and is cleared
        // after the call.
        Variant in(args[0]);
        IUnknown* out = nullptr;
        Check(CallSlot(unknown_, position, in.Get(), &out));
        return ObjectValue(out);
    }
    if (signature == "ssii>i") {
        const Bstr source(args[0].AsWide()), target(args[1].AsWide());
        LONG out = 0;
        Check(CallSlot(unknown_, position, source.Get(), target.Get(),
                       static_cast<LONG>(args[2].AsInt()), static_cast<LONG>(args[3].AsInt()),
                       &out));
        return AutoValue::Int(out);
    }
    // Reached before anything is called; a member of another shape needs its own branch above.
    throw EAutomationError("Unsupported automation call signature " + signature);
}

bool ClassOf(const std::string& progId, CLSID& id) {
    return SUCCEEDED(CLSIDFromProgID(Wide(Utf8ToUtf16(progId)), &id));
}
} // namespace

// S_FALSE, meaning COM was already initialised on this thread, counts as success and also needs
// its CoUninitialize. A thread already in the other threading model fails here, and the destructor
// then leaves COM alone.
ComAutomation::ComAutomation()
    : initialized_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}

ComAutomation::~ComAutomation() {
    if (initialized_) CoUninitialize();
}

AutoObjectRef ComAutomation::FindRunning(const std::string& progId) {
    CLSID id;
    IUnknown* unknown = nullptr;
    // The order matters: id is filled only once ClassOf has succeeded.
    if (!ClassOf(progId, id) || FAILED(GetActiveObject(id, nullptr, &unknown)) || !unknown)
        return nullptr;
    return std::make_shared<ComObject>(unknown);
}

AutoObjectRef ComAutomation::CreateInstance(const std::string& progId) {
    CLSID id;
    IUnknown* unknown = nullptr;
    if (!ClassOf(progId, id) ||
        FAILED(CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                IID_IUnknown, reinterpret_cast<void**>(&unknown))) ||
        !unknown)
        return nullptr;
    return std::make_shared<ComObject>(unknown);
}

#endif
