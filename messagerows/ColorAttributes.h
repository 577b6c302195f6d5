#pragma once
#include <cstddef>
#include <memory>
#include <vector>

#include "ColorAttribute.h"
#include "IParam.h"

// The seven styles of the message view, loaded from the settings file over
// the built-in defaults. Entry i has id i once loaded.
class ColorAttributes : public IParam {
public:
    enum Index {
        IncomingName = 0,
        OutgoingName = 1,
        IncomingTime = 2,
        OutgoingTime = 3,
        IncomingMessage = 4,
        OutgoingMessage = 5,
        ChatHeader = 6,
        Count = 7,
    };

    // Fills the list from the defaults and the file's [name] and
    // [name + "FontParam"] sections; a list that already holds the styles has
    // every entry replaced.
    void Load(IIniFile& file) override;
    // Writes every entry's colours and font; id, name and backgroundEditable
    // always come from the defaults and are not written.
    void Save(IIniFile& file) override;

    std::unique_ptr<ColorAttributes> Clone() const { return std::make_unique<ColorAttributes>(*this); }

    std::size_t Size() const { return entries_.size(); }
    // The entry at `index`, which must be below Size().
    ColorAttribute& At(std::size_t index) { return entries_[index]; }
    const ColorAttribute& At(std::size_t index) const { return entries_[index]; }
    // Replaces the entry with that id, or appends the record when none has it.
    void SetAttribute(int id, const ColorAttribute& record);

    // The style for a row part by direction (kind 1 incoming, 0 outgoing):
    // `incoming` or `incoming + 1`. Any other kind, a missing table or an
    // index outside it gives the all-zero style.
    static const ColorAttribute& ForKind(const ColorAttributes* table, int kind, Index incoming);
    // A style that does not depend on the direction (the chat header).
    static const ColorAttribute& Get(const ColorAttributes* table, Index index);

private:
    std::vector<ColorAttribute> entries_;
};

// The built-in default of style `index` (0 to 6).
ColorAttribute DefaultColorAttribute(int index);
