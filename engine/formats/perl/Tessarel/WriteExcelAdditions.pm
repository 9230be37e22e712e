package Tessarel::WriteExcelAdditions;

# The cell writers and format settings that Plenar's Excel export calls and that
# Spreadsheet::WriteExcel does not offer: truth values and
# error values as cells, formulas as ready-made BIFF8 token bytes with their current result,
# and the quote-prefix flag of a format. They are added to the module's own classes here, so
# the module itself stays as Debian ships it.

use strict;
use warnings;

use Spreadsheet::WriteExcel;
use Spreadsheet::WriteExcel::Format;
use Spreadsheet::WriteExcel::Worksheet;

our $VERSION = '1.0';

package Spreadsheet::WriteExcel::Format;

# A text cell in this format keeps a leading apostrophe's meaning: its text is not a number.
sub set_quoted {
    my $self = shift;
    my $quoted = shift;
    $self->{_quoted} = defined $quoted ? ($quoted ? 1 : 0) : 1;
}

{
    no warnings 'redefine';
    my $module_get_xf = \&Spreadsheet::WriteExcel::Format::get_xf;

    # The quote prefix is bit 3 of the protection word, the record's bytes 8 and 9 (after
    # the 4-byte record header and the font and format indexes).
    *Spreadsheet::WriteExcel::Format::get_xf = sub {
        my $self = $_[0];
        my $record = $module_get_xf->(@_);
        if ($self->{_quoted} && $self->{_type} != 0xFFF5) {
            my $flags = unpack('v', substr($record, 8, 2));
            substr($record, 8, 2) = pack('v', $flags | 0x0008);
        }
        return $record;
    };
}

package Spreadsheet::WriteExcel::Worksheet;

sub write_boolean {
    my ($self, $row, $col, $value, $format) = @_;
    return _tessarel_store_boolerr($self, $row, $col, $value ? 1 : 0, 0, $format);
}

# An error cell; the value is the BIFF error code (0x07 #DIV/0!, 0x2A #N/A ...).
sub write_error {
    my ($self, $row, $col, $code, $format) = @_;
    return _tessarel_store_boolerr($self, $row, $col, $code, 1, $format);
}

sub _tessarel_store_boolerr {
    my ($self, $row, $col, $value, $is_error, $format) = @_;
    return -1 if not defined $row or not defined $col;
    my $xf = Spreadsheet::WriteExcel::Worksheet::_XF($self, $row, $col, $format);
    return -2 if $self->_check_dimensions($row, $col);

    my $header = pack('vv', 0x0205, 0x0008);
    my $data = pack('vvvCC', $row, $col, $xf, $value & 0xFF, $is_error);
    _tessarel_store_cell($self, $row, $col, $header . $data);
    return 0;
}

# A formula as BIFF8 token bytes with the result it shows now. The result's kind is
# 'number' (the default), 'string' (UTF-16BE bytes), 'boolean' (0 or 1) or 'error' (a BIFF
# error code); an undefined result asks the reader to calculate the formula when it opens
# the file.
sub write_formula_token {
    my ($self, $row, $col, $tokens, $format, $value, $kind) = @_;
    return -1 if not defined $row or not defined $col or not defined $tokens;
    $kind = 'number' if not defined $kind;

    my $xf = Spreadsheet::WriteExcel::Worksheet::_XF($self, $row, $col, $format);
    return -2 if $self->_check_dimensions($row, $col);

    my $result;
    my $grbit = 0x0000;
    my $string = '';
    if (not defined $value) {
        $result = pack('d<', 0);
        $grbit = 0x0003;
    }
    elsif ($kind eq 'string') {
        die "Uneven number of bytes in a formula's text result\n" if length($value) % 2;
        # The module splits a record of more than 8224 bytes (its 4-byte header included):
        # 4 + 3 + 2 * 4108 fit.
        my $text = substr($value, 0, 2 * 4108);
        $result = pack('vvvv', 0, 0, 0, 0xFFFF);
        my $utf16le = pack('v*', unpack('n*', $text));
        my $body = pack('vC', length($text) / 2, 1) . $utf16le;
        $string = pack('vv', 0x0207, length $body) . $body;
    }
    elsif ($kind eq 'boolean') {
        $result = pack('vvvv', 1, $value ? 1 : 0, 0, 0xFFFF);
    }
    elsif ($kind eq 'error') {
        $result = pack('vvvv', 2, $value & 0xFF, 0, 0xFFFF);
    }
    else {
        $result = pack('d<', $value);
    }

    my $data = pack('vvv', $row, $col, $xf) . $result . pack('vVv', $grbit, 0, length $tokens);
    my $header = pack('vv', 0x0006, length($data) + length($tokens));
    _tessarel_store_cell($self, $row, $col, $header . $data . $tokens, $string);
    return 0;
}

# Each record goes to its own _append: one call longer than a record may be is split with
# CONTINUE records, which no reader expects after a FORMULA record.
sub _tessarel_store_cell {
    my ($self, $row, $col, @records) = @_;
    @records = grep { length } @records;
    if ($self->{_compatibility}) {
        $self->{_table}->[$row]->[$col] = join('', @records);
    }
    else {
        $self->_append($_) for @records;
    }
}

1;
