// The game's own pages: the Facebook page the menu opens and the web page the
// results screen shares. Kept in one place until the app supplies them.
#pragma once

namespace sharelinks {

inline const char* facebookPage() { return "https://www.facebook.example/gloamhollow"; }
inline const char* webPage() { return "https://gloamhollow.example/"; }

}  // namespace sharelinks
