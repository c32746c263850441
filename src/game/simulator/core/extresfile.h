// Extension-set resource files: one base path, one member file per registered file extension.
//
// An object's resources are named by a path without extension; an extension set turns it into one member
// file per registered extension (kind 2 makes an IFF file; other kinds make no member) and presents the
// members as one multi-file set. A path with an extension opens only the member whose extension it is
// (letters compared without case; the path is used as it is); a path without one gets each registered
// extension appended. The set owns its members: they exist while it is open, and Close or destruction
// closes and destroys them. IFF members never take the tree types ('BHAV', 'POSI', 'TREE', 'TPRP'): adding
// one through the set is refused. -250 means no registered extension matched the path (or none is
// registered); the members' own codes pass through otherwise.
//
// The object-file set is the extension set of object files: it registers ".iff".
#pragma once

#include "foundation/fixedstring.h"
#include "simulator/core/multiresfile.h"

class ExtResFile : public MultiResFile {
public:
    static constexpr u32 kMaxExtensions   = 8;
    static constexpr s32 kExtensionCapacity = 8;   // a '.' and at most 6 more characters, and the terminator
    static constexpr u32 kKindIff         = 2;

    ExtResFile();
    ~ExtResFile() override;                                                      // destroys the members

    ResFile*      GetInterface(u32 number) override;                             // 14, 15 and 16
    s32           Create(const FixedString& path) override;                      // 0 when a member file was made
    s32           Delete(const FixedString& path) override;                      // 0 when a member file was deleted
    s32           Open(const FixedString& path) override;                        // 0 when a member opened
    s32           Close() override;
    s32           GetPath(FixedString& path) override;                           // the first member's, no extension

    void          ClearExtensions();
    void          RegisterExtension(s32 kind, const char* extension);            // ignored past 8, or a kind outside 0-4
    u32           CountExtensions() const;

protected:
    virtual ResFile* MakeMember(u32 kind);                                       // null for kinds without a member

private:
    struct Extension {
        u32  kind;                                                               // 0 ends the list
        char text[kExtensionCapacity];
    };

    bool          MatchPath(const Extension& extension, const FixedString& path, FixedString& memberPath) const;
    void          DestroyMembers();

    Extension     mExtensions[kMaxExtensions + 1];
};

class ObjectResFile : public ExtResFile {
public:
    ObjectResFile();                                                             // registers (2, ".iff")

    ResFile*      GetInterface(u32 number) override;                             // 13 to 16
};
