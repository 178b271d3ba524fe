// Menus as data: items with ids, text, states and submenus, built by a program or
// loaded from its resource table.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/eventlog.h"
#include "kernel/state.h"
#include "user/dialogs/popup_menu.h"
#include "user/host.h"
#include "win_resource.h"
#include "win_user.h"

namespace {

// Keeps menus in one process-wide table keyed by handle and implements the menu calls of the
// Windows API on top of it. A submenu is a separate table entry that its parent item names by
// handle, so a lookup goes from handle to menu to item and on through the table for nested menus.
// The helpers that find, search and destroy take no lock and rely on the caller holding the table
// mutex, while creation and appending lock for themselves. Popup tracking joins the table with a
// one-shot scripted choice or the display, logs the result, then returns or posts the command.
struct Item {
  UINT flags = 0;  // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP, MF_DEFAULT ...
  UINT id = 0;
  HMENU popup = nullptr;
  std::string text;
};

struct Menu {
  std::vector<Item> items;
  bool popup = false;
};

struct Menus {
  std::mutex mu;
  std::map<std::uintptr_t, std::unique_ptr<Menu>> all;
  std::uintptr_t next = 0x3a0000;
};
// Allocated once and never freed, so the table stays usable while other static objects are being
// destroyed.
Menus& menus() {
  static Menus* m = new Menus;
  return *m;
}

// The caller must hold the mutex, and the pointer is good only until that menu is destroyed. A
// null or stale handle gives nullptr.
Menu* find(HMENU h) {
  auto it = menus().all.find(reinterpret_cast<std::uintptr_t>(h));
  return it == menus().all.end() ? nullptr : it->second.get();
}

// Takes the mutex itself, so it must not be called with the lock held: std::mutex is not
// recursive.
HMENU make(bool popup) {
  Menus& m = menus();
  std::lock_guard lk(m.mu);
  // The counter only moves up, so a destroyed menu's handle is not handed out again. The first
  // handle is 0x3a0004.
  std::uintptr_t key = (m.next += 4);
  auto menu = std::make_unique<Menu>();
  menu->popup = popup;
  m.all[key] = std::move(menu);
  return reinterpret_cast<HMENU>(key);
}

// The item an id or position names, searching submenus for ids as Windows does.
Item* locate(Menu* m, UINT which, UINT flags, Menu** owner = nullptr, std::size_t* index = nullptr, int depth = 0) {
  // Menus can be nested in a cycle, since a handle may be appended to itself; the depth limit ends
  // the recursion.
  if (!m || depth > 16) return nullptr;
  // A position counts only within the given menu and can name a submenu item or separator, which
  // the id search below never returns.
  if (flags & MF_BYPOSITION) {
    if (which >= m->items.size()) return nullptr;
    if (owner) *owner = m;
    if (index) *index = which;
    return &m->items[which];
  }
  // Depth-first in item order, so with duplicate ids the earliest wins, including one inside a
  // submenu that precedes a later top-level item. owner and index are written only on a match and
  // then describe the menu that really holds the item.
  for (std::size_t i = 0; i < m->items.size(); ++i) {
    Item& it = m->items[i];
    if (!(it.flags & MF_POPUP) && !(it.flags & MF_SEPARATOR) && it.id == which) {
      if (owner) *owner = m;
      if (index) *index = i;
      return &it;
    }
    if (it.flags & MF_POPUP)
      if (Item* sub = locate(find(it.popup), which, flags, owner, index, depth + 1)) return sub;
  }
  return nullptr;
}

Item make_item(UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
  Item it;
  // These bits tell a call how to address or what to do; they are dropped so that they don't
  // persist as item state.
  it.flags = flags & ~(MF_BYPOSITION | MF_APPEND | MF_CHANGE | MF_DELETE | MF_REMOVE);
  // One argument carries either a submenu handle or a command id, so a submenu item keeps id 0.
  if (flags & MF_POPUP) it.popup = reinterpret_cast<HMENU>(id_or_popup);
  else it.id = static_cast<UINT>(id_or_popup);
  if (!(flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW)) && text) it.text = text;
  return it;
}

void destroy(std::uintptr_t key, int depth) {
  Menus& m = menus();
  auto it = m.all.find(key);
  if (it == m.all.end() || depth > 16) return;
  // The entry leaves the table before its submenus are walked. A menu reached again through a
  // cycle or a second parent is then simply not found.
  std::unique_ptr<Menu> menu = std::move(it->second);
  m.all.erase(it);
  for (Item& i : menu->items)
    if (i.flags & MF_POPUP) destroy(reinterpret_cast<std::uintptr_t>(i.popup), depth + 1);
}

// Must run without the mutex, because make and AppendMenu each take it. Children are built first
// so that their finished handle can go into the parent item, which then carries no id of its own.
HMENU build(const std::vector<plat::res::MenuItem>& items, bool popup, int depth) {
  HMENU h = make(popup);
  for (const auto& it : items) {
    if (!it.popup.empty() && depth < 16) {
      HMENU sub = build(it.popup, true, depth + 1);
      AppendMenu(h, (it.flags & ~MF_POPUP) | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), it.text.c_str());
    } else {
      AppendMenu(h, it.flags, it.id, it.text.c_str());
    }
  }
  return h;
}

}  // namespace

HMENU CreateMenu() { return make(false); }
HMENU CreatePopupMenu() { return make(true); }

BOOL DestroyMenu(HMENU menu) {
  std::lock_guard lk(menus().mu);
  if (!find(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  destroy(reinterpret_cast<std::uintptr_t>(menu), 0);
  return TRUE;
}

BOOL IsMenu(HMENU menu) {
  std::lock_guard lk(menus().mu);
  return find(menu) ? TRUE : FALSE;
}

HMENU LoadMenu(HINSTANCE inst, LPCSTR name) {
  const auto* items = plat::res::find_menu(inst, name);
  if (!items) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return build(*items, false, 0);
}

// The submenu handle is stored without a lookup; it is resolved each time it is used.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
  std::lock_guard lk(menus().mu);
  Menu* m = find(menu);
  if (!m) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  m->items.push_back(make_item(flags, id_or_popup, text));
  return TRUE;
}

BOOL InsertMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
  std::lock_guard lk(menus().mu);
  Menu* m = find(menu);
  if (!m) return FALSE;
  Menu* owner = m;
  // The default is the end of the given menu, kept when the position is out of range or the id is
  // not found. If the id is found in a submenu, the new item goes into that submenu, just before
  // the match.
  std::size_t at = m->items.size();
  if (position != static_cast<UINT>(-1)) {
    std::size_t index = 0;
    if (locate(m, position, flags, &owner, &index)) at = index;
    else if (!(flags & MF_BYPOSITION)) owner = m;
  }
  owner->items.insert(owner->items.begin() + static_cast<std::ptrdiff_t>(std::min(at, owner->items.size())),
                      make_item(flags, id_or_popup, text));
  return TRUE;
}

// Replaces the whole item, so a check mark or grayed state is lost unless flags passes it again.
BOOL ModifyMenu(HMENU menu, UINT position, UINT flags, UINT_PTR id_or_popup, LPCSTR text) {
  std::lock_guard lk(menus().mu);
  Item* it = locate(find(menu), position, flags);
  if (!it) return FALSE;
  *it = make_item(flags, id_or_popup, text);
  return TRUE;
}

// Only detaches the item. A submenu it opened stays in the table, and its handle can still be used
// or attached elsewhere.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  std::lock_guard lk(menus().mu);
  Menu* owner = nullptr;
  std::size_t index = 0;
  if (!locate(find(menu), position, flags, &owner, &index)) return FALSE;
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  std::lock_guard lk(menus().mu);
  Menu* owner = nullptr;
  std::size_t index = 0;
  Item* it = locate(find(menu), position, flags, &owner, &index);
  if (!it) return FALSE;
  // Unlike RemoveMenu, this also destroys the submenu tree, and it must do so before the erase
  // while the item still holds the handle.
  if (it->flags & MF_POPUP) destroy(reinterpret_cast<std::uintptr_t>(it->popup), 0);
  owner->items.erase(owner->items.begin() + static_cast<std::ptrdiff_t>(index));
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int pos) {
  std::lock_guard lk(menus().mu);
  Menu* m = find(menu);
  if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size()) return nullptr;
  const Item& it = m->items[static_cast<std::size_t>(pos)];
  return (it.flags & MF_POPUP) ? it.popup : nullptr;
}

int GetMenuItemCount(HMENU menu) {
  std::lock_guard lk(menus().mu);
  Menu* m = find(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

// The answer is -1 both for a position out of range and for an item that opens a submenu.
UINT GetMenuItemID(HMENU menu, int pos) {
  std::lock_guard lk(menus().mu);
  Menu* m = find(menu);
  if (!m || pos < 0 || static_cast<std::size_t>(pos) >= m->items.size()) return static_cast<UINT>(-1);
  const Item& it = m->items[static_cast<std::size_t>(pos)];
  return (it.flags & MF_POPUP) ? static_cast<UINT>(-1) : it.id;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  std::lock_guard lk(menus().mu);
  Item* it = locate(find(menu), id, flags);
  if (!it) return static_cast<UINT>(-1);
  UINT state = it->flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_HILITE | MF_DEFAULT |
                            MF_MENUBARBREAK | MF_MENUBREAK | MF_BITMAP | MF_OWNERDRAW);
  // Reached only by position, since the id search skips submenu items. A submenu with 3 items adds
  // 0x300 to the state bits; one already destroyed counts as 0.
  if (it->flags & MF_POPUP) {
    Menu* sub = find(it->popup);
    // A submenu answers its item count in the high byte.
    state |= MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
  }
  return state;
}

int GetMenuString(HMENU menu, UINT id, LPSTR buf, int size, UINT flags) {
  std::lock_guard lk(menus().mu);
  Item* it = locate(find(menu), id, flags);
  if (!it) return 0;
  // Without a buffer the call reports the full length, not counting the terminator.
  if (!buf || size <= 0) return static_cast<int>(it->text.size());
  // One byte is kept for the terminator: "Open" with size 3 copies "Op" and returns 2.
  std::size_t n = std::min(it->text.size(), static_cast<std::size_t>(size - 1));
  std::memcpy(buf, it->text.data(), n);
  buf[n] = 0;
  return static_cast<int>(n);
}

// enable carries both the addressing mode and the new state. The result is the previous state, so
// 0 means the item was enabled, and -1 means it was not found.
BOOL EnableMenuItem(HMENU menu, UINT id, UINT enable) {
  std::lock_guard lk(menus().mu);
  Item* it = locate(find(menu), id, enable);
  if (!it) return -1;
  UINT old = it->flags & (MF_GRAYED | MF_DISABLED);
  it->flags = (it->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return static_cast<BOOL>(old);
}

DWORD CheckMenuItem(HMENU menu, UINT id, UINT check) {
  std::lock_guard lk(menus().mu);
  Item* it = locate(find(menu), id, check);
  if (!it) return static_cast<DWORD>(-1);
  DWORD old = it->flags & MF_CHECKED;
  it->flags = (it->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT by_pos) {
  std::lock_guard lk(menus().mu);
  Menu* m = find(menu);
  if (!m) return FALSE;
  // Clearing first keeps at most one default per menu, and makes -1 a request for none. Submenus
  // are not touched.
  for (Item& i : m->items) i.flags &= ~MF_DEFAULT;
  if (item == static_cast<UINT>(-1)) return TRUE;
  Item* it = nullptr;
  if (by_pos) {
    if (item < m->items.size()) it = &m->items[item];
  } else {
    for (Item& i : m->items)
      if (!(i.flags & (MF_POPUP | MF_SEPARATOR)) && i.id == item) it = &i;
  }
  if (!it) return FALSE;
  it->flags |= MF_DEFAULT;
  return TRUE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT by_pos, UINT) {
  std::lock_guard lk(menus().mu);
  Menu* m = find(menu);
  if (!m) return static_cast<UINT>(-1);
  for (std::size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].flags & MF_DEFAULT) return by_pos ? static_cast<UINT>(i) : m->items[i].id;
  return static_cast<UINT>(-1);
}

namespace {

// The item a script chose for the next popup menu ("menu <id>"); 0: none.
struct Choice {
  std::mutex m;
  UINT id = 0;
};
Choice& choice() {
  static Choice* c = [] {
    auto* x = new Choice;
    // Registered once, with the first use of the choice. The object is never freed, so the pointer
    // the callback holds stays valid.
    plat::on_reset([x] {
      std::lock_guard g(x->m);
      x->id = 0;
    });
    return x;
  }();
  return *c;
}

// One line for the event log: the items with their states, then the choice.
std::string describe_popup(const Menu& m, UINT chosen) {
  std::string s = "menu track";
  for (const Item& it : m.items) {
    if (it.flags & MF_SEPARATOR) {
      s += " | -";
      continue;
    }
    s += " | " + std::to_string(it.id) + " " + it.text;
    if (it.flags & MF_DEFAULT) s += " [default]";
    if (it.flags & MF_CHECKED) s += " [checked]";
    if (it.flags & (MF_GRAYED | MF_DISABLED)) s += " [grayed]";
  }
  return s + " -> " + (chosen ? std::to_string(chosen) : "none");
}

}  // namespace

namespace plat::user {
void choose_menu_item(UINT id) {
  std::lock_guard g(choice().m);
  choice().id = id;
}
}  // namespace plat::user

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  // The item a script chose is taken, when the menu has it enabled. Otherwise, on a
  // display, the menu is shown for the user to choose; headless the user chose nothing.
  UINT wanted;
  {
    std::lock_guard g(choice().m);
    wanted = choice().id;
    // Cleared as it is read, so a choice serves one popup only, even if the menu handle turns out
    // to be invalid.
    choice().id = 0;
  }
  UINT chosen = 0;
  std::string line;
  {
    std::lock_guard lk(menus().mu);
    Menu* m = find(menu);
    if (!m) {
      SetLastError(ERROR_INVALID_MENU_HANDLE);
      return FALSE;
    }
    if (wanted) {
      Item* it = locate(m, wanted, MF_BYCOMMAND);
      if (it && !(it->flags & (MF_GRAYED | MF_DISABLED))) chosen = wanted;
    }
  }
  // No lock is held while the user chooses, so other menu calls can proceed meanwhile. A scripted
  // id that is absent or disabled leaves chosen at 0 and does not bring up the display.
  if (!wanted && !plat::user::headless()) chosen = plat::user::track_menu_on_display(menu, flags, x, y, owner);
  {
    std::lock_guard lk(menus().mu);
    // Looked up again because the menu may have been destroyed while it was shown; the earlier
    // pointer can't be trusted.
    Menu* m = find(menu);
    line = m ? describe_popup(*m, chosen) : "menu track -> " + (chosen ? std::to_string(chosen) : "none");
  }
  plat::event(line);
  // With TPM_RETURNCMD the id is the return value and no WM_COMMAND is posted. Here 0 means
  // nothing was chosen, the same value an invalid handle gives.
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
  if (chosen && owner) PostMessage(owner, WM_COMMAND, chosen, 0);
  return chosen ? TRUE : FALSE;
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const void*) {
  return TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr);
}
