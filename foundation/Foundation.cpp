// The foundation library is assembled from its group folders; this unit only
// keeps the library non-empty while a group has no sources yet.
namespace {
[[maybe_unused]] constexpr int kFoundation = 1;
}
