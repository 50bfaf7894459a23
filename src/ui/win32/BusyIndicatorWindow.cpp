#include "ui/win32/BusyIndicatorWindow.h"

#include <algorithm>

namespace {

COLORREF ToColorRef(Colour c) { return RGB(c.red, c.green, c.blue); }

constexpr int32_t kDesignDpi = 96;  // the pixels the model lays its blocks out in
// Windows 10 tells each child window after its dialog has moved to a display of another DPI.
constexpr UINT kDpiChangedAfterParent = 0x02E3;  // WM_DPICHANGED_AFTERPARENT, beyond Windows 7's headers

// The window's dots per inch: Windows 10's GetDpiForWindow where the system has it (looked up,
// so that the program still starts on Windows 7 and 8.1), else the display's.
int32_t WindowDpi(HWND window) {
    using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
    static const auto getDpiForWindow = reinterpret_cast<GetDpiForWindowCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    if (getDpiForWindow)
        if (const UINT dpi = getDpiForWindow(window)) return static_cast<int32_t>(dpi);
    HDC dc = GetDC(window);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ReleaseDC(window, dc);
    return dpi > 0 ? dpi : kDesignDpi;
}

// Design pixels to the window's: each edge on its own, so blocks that share an edge still do.
int32_t ToDevice(int32_t design, int32_t dpi) { return MulDiv(design, dpi, kDesignDpi); }
PixelRect ToDevice(const PixelRect& r, int32_t dpi) {
    return {ToDevice(r.left, dpi), ToDevice(r.top, dpi), ToDevice(r.right, dpi), ToDevice(r.bottom, dpi)};
}

// Takes the model's drawing in design pixels and draws it at the window's DPI: block edges on
// whole device pixels, the outline as thick as one design pixel is.
class GdiBitmapCanvas final : public OffscreenCanvas {
public:
    GdiBitmapCanvas(HWND window, int32_t dpi, int32_t width, int32_t height, HDC const& screen)
        : screen_(screen), dpi_(dpi) {
        HDC windowDc = GetDC(window);
        canvas_ = CreateCompatibleDC(windowDc);
        bitmap_ = CreateCompatibleBitmap(windowDc, ToDevice(width, dpi), ToDevice(height, dpi));
        ReleaseDC(window, windowDc);
        if (canvas_ && bitmap_) previous_ = SelectObject(canvas_, bitmap_);
    }
    ~GdiBitmapCanvas() override {
        if (previous_) SelectObject(canvas_, previous_);
        if (bitmap_) DeleteObject(bitmap_);
        if (canvas_) DeleteDC(canvas_);
    }
    GdiBitmapCanvas(const GdiBitmapCanvas&) = delete;
    GdiBitmapCanvas& operator=(const GdiBitmapCanvas&) = delete;

    void FillRect(const PixelRect& rect, Colour fill) override { FillDevice(ToDevice(rect, dpi_), fill); }

    // The outline lies on the rectangle's own edge pixels, as GDI's one-pixel Rectangle does.
    void OutlinedRect(const PixelRect& rect, Colour outline, Colour fill) override {
        if (rect.IsEmpty()) return;
        const PixelRect outer = ToDevice(rect, dpi_);
        const int32_t edge = std::max(1, ToDevice(1, dpi_));
        FillDevice(outer, outline);
        FillDevice({outer.left + edge, outer.top + edge, outer.right - edge, outer.bottom - edge}, fill);
    }

    void CopyToScreen(const PixelRect& area) override {
        const PixelRect device = ToDevice(area, dpi_);
        if (screen_) BitBlt(screen_, device.left, device.top, device.Width(), device.Height(), canvas_, 0, 0, SRCCOPY);
    }

private:
    void FillDevice(const PixelRect& rect, Colour fill) {
        if (rect.IsEmpty()) return;
        const RECT r{rect.left, rect.top, rect.right, rect.bottom};
        HBRUSH brush = CreateSolidBrush(ToColorRef(fill));
        ::FillRect(canvas_, &r, brush);
        DeleteObject(brush);
    }

    HDC const& screen_;
    const int32_t dpi_;
    HDC canvas_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

}  // namespace

BusyIndicatorWindow::~BusyIndicatorWindow() { Release(); }

void BusyIndicatorWindow::Subclass(HWND control) {
    control_ = control;
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    staticProcedure_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BusyIndicatorWindow::Procedure)));
    model_.AttachView(this);
}

void BusyIndicatorWindow::Release() {
    const HWND control = control_.exchange(nullptr);
    if (!control) return;
    model_.AttachView(nullptr);
    SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(staticProcedure_));
}

// Any thread: invalidating queues a paint for the window's own thread and never waits for it.
void BusyIndicatorWindow::Invalidate() {
    if (HWND control = control_) InvalidateRect(control, nullptr, FALSE);
}

// In design pixels, rounded up so that the drawing covers the whole control.
PixelRect BusyIndicatorWindow::ClientRect() const {
    const HWND control = control_;
    RECT client{};
    GetClientRect(control, &client);
    const int32_t dpi = WindowDpi(control);
    const auto toDesign = [dpi](LONG device) { return static_cast<int32_t>((device * kDesignDpi + dpi - 1) / dpi); };
    return {toDesign(client.left), toDesign(client.top), toDesign(client.right), toDesign(client.bottom)};
}

Colour BusyIndicatorWindow::SystemButtonFace() const {
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    return {GetRValue(face), GetGValue(face), GetBValue(face)};
}

std::unique_ptr<OffscreenCanvas> BusyIndicatorWindow::CreateOffscreenCanvas(int32_t width, int32_t height) {
    const HWND control = control_;
    return std::make_unique<GdiBitmapCanvas>(control, WindowDpi(control), width, height, screen_);
}

LRESULT CALLBACK BusyIndicatorWindow::Procedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<BusyIndicatorWindow*>(GetWindowLongPtrW(control, GWLP_USERDATA));
    const WNDPROC base = self->staticProcedure_;
    if (message > WM_USER && message <= WM_USER + BusyMessage::SetUseSystemBackground)
        return self->model_.HandleMessage(static_cast<int32_t>(message - WM_USER), static_cast<intptr_t>(wParam),
                                          static_cast<intptr_t>(lParam));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        self->screen_ = BeginPaint(control, &paint);
        self->model_.OnPaint();
        self->screen_ = nullptr;
        EndPaint(control, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;  // the paint covers the whole control
    case WM_SIZE:
    case kDpiChangedAfterParent: self->model_.OnSize(); break;  // a new DPI needs a new layout and canvas
    case WM_SYSCOLORCHANGE: self->model_.OnSystemColourChange(); break;
    case WM_NCDESTROY: self->Release(); break;
    default: break;
    }
    return CallWindowProcW(base, control, message, wParam, lParam);
}
