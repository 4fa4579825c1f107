/*
 * Sets up the results list with four columns: addresses sort as addresses, the other columns as
 * text, and the list starts marked ascending by address. The row picture goes into a small image
 * list together with a drawn mark. The mark is registered as overlay kNewRowOverlay, which rows of
 * new devices carry over the picture.
 */
#include "ui/ResultsListSetup.h"

#include "res/resource.h"
#include "ui/ScanResultTexts.h"
#include "winlib/GdiObject.h"
#include "winlib/ImageList.h"

#include <commctrl.h>

namespace {
constexpr int kPictureSize = 24;

// The mark of a new device over a row's picture: a dot of the new rows' colour, ringed in
// white, at the picture's lower right; transparent elsewhere (premultiplied alpha).
CBitmap MakeNewDeviceMark()
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kPictureSize;
    info.bmiHeader.biHeight = -kPictureSize;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    CBitmap mark(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!mark || !bits)
        return CBitmap();
    auto* pixels = static_cast<DWORD*>(bits);
    // The dot's centre lies 7 pixels in from the lower right edges, at (17, 17).
    const int centre = kPictureSize - 7;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            // This is the squared distance from the centre: up to 16 (radius 4) is the coloured
            // dot, and up to 36 (radius 6) is the white ring. For example, (21, 17) gives 16 and
            // is dot, while (23, 17) gives 36 and is ring.
            const int distance = (x - centre) * (x - centre) + (y - centre) * (y - centre);
            DWORD pixel = 0;
            if (distance <= 16)
                pixel = 0xFF000000u | (GetRValue(kNewRowTextColor) << 16) | (GetGValue(kNewRowTextColor) << 8) |
                        GetBValue(kNewRowTextColor);
            else if (distance <= 36)
                pixel = 0xFFFFFFFFu;
            pixels[y * kPictureSize + x] = pixel;
        }
    }
    return mark;
}
}  // namespace

void SetUpResultsList(CEnhancedListCtrl& list)
{
    list.SetExtendedStyle(LVS_EX_HEADERDRAGDROP | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    list.InsertColumn(0, "Host IP Address", LVCFMT_LEFT, 140);
    list.InsertColumn(1, "Host Name", LVCFMT_LEFT, 180);
    list.InsertColumn(2, "Host MAC Address", LVCFMT_LEFT, 180);
    list.InsertColumn(3, "Description", LVCFMT_LEFT, 180);
    list.AttachHeaderCtrl();
    list.AddColorCodeColumns();
    list.SetColumnSortType(0, CEnhancedListCtrl::SortAddress);
    for (int column = 1; column <= 3; ++column)
        list.SetColumnSortType(column, CEnhancedListCtrl::SortText);
    list.SetSortIndicator(0, true);

    const CIcon rowIcon(static_cast<HICON>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_HOST), IMAGE_ICON, kPictureSize, kPictureSize, 0)));
    SetRowPicture(list, rowIcon);
}

void SetRowPicture(CEnhancedListCtrl& list, HICON icon)
{
    // Every row shows image 0; a new device's row the mark over it.
    CImageList rowImages;
    // Without an icon, or if the image list cannot be made or take the icon, the list's image list
    // is left as it was.
    if (!icon || !rowImages.Create(kPictureSize, kPictureSize, ILC_COLOR32, 2, 5) || rowImages.Add(icon) < 0)
        return;
    const CBitmap mark = MakeNewDeviceMark();
    // If the mark cannot be made, the overlay is never registered, but the rows still get their
    // picture.
    const int markIndex = mark ? ::ImageList_Add(rowImages.Get(), mark, nullptr) : -1;
    if (markIndex >= 0)
        ::ImageList_SetOverlayImage(rowImages.Get(), markIndex, kNewRowOverlay);
    // Without LVS_SHAREIMAGELISTS the list destroys its image list with itself.
    list.SetImageList(rowImages.Release(), LVSIL_SMALL);
}
