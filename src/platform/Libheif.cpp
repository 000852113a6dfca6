/*
 * Loads the HEIF library at run time and fills a table of function pointers from it, so a machine
 * without the library can still run the program. The first call to libheif() does the work, and
 * later calls return the same constant table. Callers must test loaded before using a pointer, as
 * kindOf does in PhotoMetadata.cpp.
 */
#include "platform/Libheif.h"

#include <dlfcn.h>
#include <type_traits>

namespace tarnvell::platform {

const Libheif& libheif()
{
    static const Libheif library = [] {
        Libheif loaded;
        // RTLD_NOW makes unresolved symbols fail here, not in a later call. The handle stays open
        // because the pointers lead into the mapped library.
        void* handle = dlopen(TARNVELL_LIBHEIF_SONAME, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr)
            return loaded;
        const auto find = [handle](auto& function, const char* name) {
            // The cast takes its type from the field, so nothing checks that the name belongs to
            // that function.
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(
                dlsym(handle, name));
            return function != nullptr;
        };
        // The chain stops at the first missing symbol, which leaves loaded false and the later
        // pointers not looked up.
        loaded.loaded = find(loaded.checkFiletype, "heif_check_filetype")
            && find(loaded.contextAlloc, "heif_context_alloc")
            && find(loaded.contextFree, "heif_context_free")
            && find(loaded.setMaximumImageSizeLimit, "heif_context_set_maximum_image_size_limit")
            && find(loaded.readFromReader, "heif_context_read_from_reader")
            && find(loaded.primaryImageHandle, "heif_context_get_primary_image_handle")
            && find(loaded.handleRelease, "heif_image_handle_release")
            && find(loaded.handleWidth, "heif_image_handle_get_width")
            && find(loaded.handleHeight, "heif_image_handle_get_height")
            && find(loaded.handleHasAlpha, "heif_image_handle_has_alpha_channel")
            && find(loaded.listOfMetadataBlockIds,
                    "heif_image_handle_get_list_of_metadata_block_IDs")
            && find(loaded.metadataSize, "heif_image_handle_get_metadata_size")
            && find(loaded.metadata, "heif_image_handle_get_metadata")
            && find(loaded.numberOfThumbnails, "heif_image_handle_get_number_of_thumbnails")
            && find(loaded.thumbnailIds, "heif_image_handle_get_list_of_thumbnail_IDs")
            && find(loaded.thumbnail, "heif_image_handle_get_thumbnail")
            && find(loaded.decodeImage, "heif_decode_image")
            && find(loaded.imageWidth, "heif_image_get_width")
            && find(loaded.imageHeight, "heif_image_get_height")
            && find(loaded.planeReadonly, "heif_image_get_plane_readonly")
            && find(loaded.imageRelease, "heif_image_release");
        return loaded;
    }();
    return library;
}

} // namespace tarnvell::platform
