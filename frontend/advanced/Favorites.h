// The favourites: settings collected from anywhere in the setup forms, kept
// in the variable MyFav as {ordinal, extension key, form id} entries and
// found again by the page of that form id and the control of that ordinal
// and key.  A built-in list of defaults is put in the first time and on
// "Recover Default".
//
// Choices fixed here:
// - MyFav is runtime-writable: its size is untrusted; size / 6 entries are
//   read and a trailing partial entry is ignored.
// - The array has room for the stored entries plus 100; an add beyond that
//   room is refused (the caller tells the user), never written past.
#pragma once

#include "EngineRecords.h"
#include "Uefi.h"

#define FAVORITES_VARIABLE_NAME u"MyFav"
#define FAVORITES_ATTRIBUTES 7
#define FAVORITES_DELETE_ALL_NAME u"CheckFavDelAll"
#define FAVORITES_DELETE_ALL_ATTRIBUTES 3
#define FAVORITES_EXTRA_ROOM 100

#pragma pack(push, 1)
struct FAVORITE_ENTRY {
  UINT16 Ordinal;
  UINT16 ExtensionKey;
  UINT16 FormId;
};
#pragma pack(pop)
static_assert(sizeof(FAVORITE_ENTRY) == 6, "favourite entry layout");

// A row of the default favourites: a prompt token on a form.
struct DEFAULT_FAVORITE {
  UINT16 PromptToken;
  UINT16 FormId;
};

extern FAVORITE_ENTRY *FavoriteEntries;
extern UINTN FavoriteCount;
extern UINTN FavoriteCapacity;
// Set when the favourites tab must rebuild its rows (1 at start).
extern UINT8 FavoritesChanged;
// 0 not read, 1 MyFav absent, 2 present.
#define MYFAV_NOT_READ 0
#define MYFAV_ABSENT 1
#define MYFAV_PRESENT 2
extern UINT8 MyFavReadState;
extern UINT8 RecoverDefaults;

// The default favourites table, ended by a zero row.
extern const DEFAULT_FAVORITE DefaultFavoriteTable[];

// Reads MyFav into a new array (room for its entries + 100) when there is
// no array yet.
EFI_STATUS LoadFavorites(VOID);
// TRUE when CheckFavDelAll is missing or 0: the defaults are wanted.
BOOLEAN FavoriteDefaultsWanted(VOID);
// Puts in the default favourites when MyFav does not exist yet, or when
// RecoverDefaults is set.
VOID BuildDefaultFavorites(VOID);
// The entry that names Control; NULL when none.
FAVORITE_ENTRY *FindFavoriteOf(const CONTROL_INFO *Control);
// Appends Control: EFI_SUCCESS; EFI_ALREADY_STARTED when it is a favourite
// already; EFI_OUT_OF_RESOURCES when the array is full (refused);
// EFI_NOT_FOUND for a control without a page.
EFI_STATUS AddFavoriteControl(const CONTROL_INFO *Control);
// Removes the entry of Control, closing the gap; FALSE when there is none.
BOOLEAN RemoveFavoriteControl(const CONTROL_INFO *Control);
// Removes every entry.
VOID RemoveAllFavorites(VOID);
// The control an entry names (FindMainPageOfForm, then ordinal and key);
// NULL when its page or control no longer exists.
CONTROL_INFO *FindFavoriteControl(const FAVORITE_ENTRY *Entry);
// Writes CheckFavDelAll (one byte).
EFI_STATUS SetFavoritesDeleteAll(UINT8 Value);
// Writes MyFav (6 bytes per entry; no entries write an empty value) when
// the array exists.
EFI_STATUS SaveFavorites(VOID);
// Frees the array; the state starts again as not read.
VOID FreeFavorites(VOID);
