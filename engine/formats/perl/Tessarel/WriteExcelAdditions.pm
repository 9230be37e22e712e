package Tessarel::WriteExcelAdditions;

# The cell writers and format settings that Plenar's Excel export calls and that
# Spreadsheet::WriteExcel does not offer: truth values and
# error values as cells, formulas as ready-made BIFF8 token bytes with their current result,
# and the quote-prefix flag of a format. They are added to the module's own classes here, so
# the module itself stays as Debian ships it.
#
# The export's program sets up the workbook and its sheets and hands the rest, formats,
# columns, rows and cells, to write_records as data: perl compiles a few lines, whatever
# the size of the workbook, and nothing in the data can be run.

use strict;
use warnings;

use Spreadsheet::WriteExcel;
use Spreadsheet::WriteExcel::Format;
use Spreadsheet::WriteExcel::Worksheet;

our $VERSION = '1.1';

# The format settings a record may make, with how its argument is read: none, a number, one
# of the given words, or hex-packed bytes.
my %format_settings = (
    set_font            => 'hex',
    set_size            => 'number',
    set_bold            => 'none',
    set_color           => 'number',
    set_bg_color        => 'number',
    set_align           => { map { $_ => 1 } qw(left right center justify top vcenter bottom) },
    set_text_wrap       => 'none',
    set_num_format      => 'number',
    set_num_format_enc  => 'number',
    set_num_format_text => 'hex',
    set_locked          => 'number',
    set_quoted          => 'none',
    map { ("set_$_" => 'number', "set_${_}_color" => 'number') } qw(top bottom left right),
);

# Reads the records of a workbook from the handle until its end, one a line of fields apart by
# tabs, the first saying what the line does; `worksheets` are the sheets in order. A format is
# named by its key (an empty key is none), a sheet by its position, a text by the hex of its
# UTF-16 units. Dies on a line it does not know.
sub write_records {
    my ($workbook, $worksheets, $in) = @_;
    my %format;
    local $/ = "\n";
    while (defined(my $line = <$in>)) {
        chomp $line;
        my ($kind, @f) = split /\t/, $line, -1;
        if ($kind eq 'n') {
            $worksheets->[$f[0]]->write_number($f[1], $f[2], $f[4], $format{$f[3]});
        }
        elsif ($kind eq 'u') {
            $worksheets->[$f[0]]->write_unicode($f[1], $f[2], pack('H*', $f[4]), $format{$f[3]});
        }
        elsif ($kind eq 'f') {
            my $result = $f[6] eq 'string' ? pack('H*', $f[5]) : $f[5];
            my @kind = $f[6] eq '' ? () : ($f[6]);
            $worksheets->[$f[0]]->write_formula_token($f[1], $f[2], pack('H*', $f[4]), $format{$f[3]}, $result, @kind);
        }
        elsif ($kind eq 'b') {
            $worksheets->[$f[0]]->write_blank($f[1], $f[2], $format{$f[3]});
        }
        elsif ($kind eq 't') {
            $worksheets->[$f[0]]->write_boolean($f[1], $f[2], $f[4], $format{$f[3]});
        }
        elsif ($kind eq 'e') {
            $worksheets->[$f[0]]->write_error($f[1], $f[2], $f[4], $format{$f[3]});
        }
        elsif ($kind eq 'r') {
            $worksheets->[$f[0]]->set_row($f[1], $f[2], $format{$f[3]}, $f[4]);
        }
        elsif ($kind eq 'c') {
            $worksheets->[$f[0]]->set_column($f[1], $f[2], $f[3], $format{$f[4]}, $f[5]);
        }
        elsif ($kind eq 'm') {
            $worksheets->[$f[0]]->merge_cells(@f[1 .. 4]);
        }
        elsif ($kind eq 'h') {
            $worksheets->[$f[0]]->set_h_pagebreaks(@f[1 .. $#f]);
        }
        elsif ($kind eq 'v') {
            $worksheets->[$f[0]]->set_v_pagebreaks(@f[1 .. $#f]);
        }
        elsif ($kind eq 'x') {
            push @{$workbook->{_tessarel_add_ins}}, pack('H*', $f[0]);
        }
        elsif ($kind eq 'F') {
            $format{$f[0]} = $workbook->add_format();
        }
        elsif ($kind eq 'C') {
            $format{$f[0]}->copy($format{$f[1]});
        }
        elsif ($kind eq 'S') {
            _tessarel_set_format($format{$f[0]}, $f[1], $f[2]);
        }
        else {
            die "Unknown record '$kind'\n";
        }
    }
}

sub _tessarel_set_format {
    my ($format, $setting, $value) = @_;
    my $argument = $format_settings{$setting};
    die "Unknown format setting '$setting'\n" if not defined $argument or not defined $format;
    if (ref $argument) {
        die "Unknown value '$value' of $setting\n" if not $argument->{$value};
        $format->$setting($value);
    }
    elsif ($argument eq 'none') {
        $format->$setting();
    }
    elsif ($argument eq 'hex') {
        my $bytes = pack('H*', $value);
        $setting = 'set_num_format' if $setting eq 'set_num_format_text';
        $format->$setting($bytes);
    }
    else {
        $format->$setting($value);
    }
}

package Spreadsheet::WriteExcel::Workbook;

# Functions outside Excel's built-in table (add-in functions such as EOMONTH) are called by
# name: the names are EXTERNNAME records of an add-in SUPBOOK that follows the workbook's own,
# and the sheet references (EXTERNSHEET) end with an entry for that SUPBOOK, which the
# formulas' name tokens give. The names arrive as UTF-16BE bytes in _tessarel_add_ins.
{
    no warnings 'redefine';
    my $module_extern_sizes = \&Spreadsheet::WriteExcel::Workbook::_calculate_extern_sizes;
    my $module_store_supbook = \&Spreadsheet::WriteExcel::Workbook::_store_supbook;

    sub _tessarel_add_in_records {
        my $self = shift;
        my @names = @{$self->{_tessarel_add_ins} || []};
        return '' if not @names;
        my $records = pack('vvvv', 0x01AE, 4, 1, 0x3A01);
        for my $name (@names) {
            # The name as a 16-bit string with an 8-bit length, then its formula: #REF!.
            my $text = pack('v*', unpack('n*', $name));
            my $data = pack('vvv', 0, 0, 0) . pack('CC', length($name) / 2, 1) . $text . pack('vCC', 2, 0x1C, 0x17);
            $records .= pack('vv', 0x0023, length $data) . $data;
        }
        return $records;
    }

    *Spreadsheet::WriteExcel::Workbook::_calculate_extern_sizes = sub {
        my $self = shift;
        my $length = $module_extern_sizes->($self, @_);
        my $add_ins = _tessarel_add_in_records($self);
        # The add-in SUPBOOK and its names, and one more 6-byte sheet reference.
        $length += length($add_ins) + 6 if length $add_ins and $length;
        return $length;
    };

    *Spreadsheet::WriteExcel::Workbook::_store_supbook = sub {
        my $self = shift;
        $module_store_supbook->($self, @_);
        my $add_ins = _tessarel_add_in_records($self);
        $self->_append($add_ins) if length $add_ins;
    };

    *Spreadsheet::WriteExcel::Workbook::_store_externsheet = sub {
        my $self = shift;
        my %ext_refs = %{$self->{_ext_refs}};
        my @ext_refs = sort { $ext_refs{$a} <=> $ext_refs{$b} } keys %ext_refs;
        my $rgxti = join '', map { pack('vvv', 0, split /:/) } @ext_refs;
        my $cxti = scalar @ext_refs;
        if (@{$self->{_tessarel_add_ins} || []}) {
            $rgxti .= pack('vvv', 1, 0xFFFE, 0xFFFE);
            $cxti++;
        }
        my $data = pack('v', $cxti) . $rgxti;
        $self->_append(pack('vv', 0x0017, length $data), $data);
    };
}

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
