// Anchor for the resource object library; the .qrc files beside it carry the data.
