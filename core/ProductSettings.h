#pragma once

// Product settings: who makes Notara and where its pages live. Placeholders
// until a real shop and maker are named; every address is example.com.
namespace notara::product {

inline constexpr char AuthorName[] = "Notara";
inline constexpr char AuthorContact[] = "info@example.com";
inline constexpr char MakerWebAddress[] = "https://www.example.com/";
inline constexpr char ShopSiteAddress[] = "https://shop.example.com";
inline constexpr char MarketplaceItemSite[] = "https://item.example.com";
inline constexpr char ShopItemNumber[] = "100000";
inline constexpr char SalesContact[] = "notara-shop";
// The reverse-domain name of the installed desktop entry, AppStream data and
// icon; the build reads it from here too.
inline constexpr char ApplicationId[] = "com.example.Notara";

} // namespace notara::product
