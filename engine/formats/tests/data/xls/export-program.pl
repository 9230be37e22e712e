use strict;
use Encode;
use Spreadsheet::WriteExcel;
use Tessarel::WriteExcelAdditions;
binmode(STDOUT);

my $workbook = Spreadsheet::WriteExcel->new(\*STDOUT);
$workbook->set_1904();
$workbook->set_codepage(0x04b0);
$workbook->set_custom_color(8,0,0,0);
$workbook->set_custom_color(9,255,255,255);
$workbook->set_custom_color(10,255,0,0);
$workbook->set_custom_color(11,18,52,86);
$workbook->set_custom_color(12,0,0,212);
$workbook->set_custom_color(13,255,255,0);
$workbook->set_custom_color(14,242,8,132);
$workbook->set_custom_color(15,0,171,234);
$workbook->set_custom_color(16,144,0,0);
$workbook->set_custom_color(17,0,100,17);
$workbook->set_custom_color(18,0,0,144);
$workbook->set_custom_color(19,144,113,58);
$workbook->set_custom_color(20,70,0,165);
$workbook->set_custom_color(21,0,128,128);
$workbook->set_custom_color(22,192,192,192);
$workbook->set_custom_color(23,128,128,128);
$workbook->set_custom_color(24,99,170,254);
$workbook->set_custom_color(25,221,45,50);
$workbook->set_custom_color(26,255,245,140);
$workbook->set_custom_color(27,78,226,87);
$workbook->set_custom_color(28,103,17,255);
$workbook->set_custom_color(29,254,167,70);
$workbook->set_custom_color(30,134,83,87);
$workbook->set_custom_color(31,162,189,144);
$workbook->set_custom_color(32,99,170,254);
$workbook->set_custom_color(33,221,45,50);
$workbook->set_custom_color(34,255,245,140);
$workbook->set_custom_color(35,78,226,87);
$workbook->set_custom_color(36,103,17,255);
$workbook->set_custom_color(37,254,167,70);
$workbook->set_custom_color(38,134,83,87);
$workbook->set_custom_color(39,162,189,144);
$workbook->set_custom_color(40,0,204,255);
$workbook->set_custom_color(41,204,255,255);
$workbook->set_custom_color(42,204,255,204);
$workbook->set_custom_color(43,255,255,153);
$workbook->set_custom_color(44,153,204,255);
$workbook->set_custom_color(45,255,153,204);
$workbook->set_custom_color(46,204,153,255);
$workbook->set_custom_color(47,255,204,153);
$workbook->set_custom_color(48,51,102,255);
$workbook->set_custom_color(49,51,204,204);
$workbook->set_custom_color(50,153,204,0);
$workbook->set_custom_color(51,255,204,0);
$workbook->set_custom_color(52,255,153,0);
$workbook->set_custom_color(53,255,102,0);
$workbook->set_custom_color(54,102,102,153);
$workbook->set_custom_color(55,150,150,150);
$workbook->set_custom_color(56,0,51,102);
$workbook->set_custom_color(57,51,153,102);
$workbook->set_custom_color(58,0,51,0);
$workbook->set_custom_color(59,51,51,0);
$workbook->set_custom_color(60,153,51,0);
$workbook->set_custom_color(61,153,51,102);
$workbook->set_custom_color(62,51,51,153);
$workbook->set_custom_color(63,51,11,51);
my $sheetname1 = decode_utf8('Plan');
my $worksheet1 = $workbook->add_worksheet(encode('UTF-16BE', $sheetname1), 1);
$worksheet1->set_paper(9);
$worksheet1->set_landscape();
$worksheet1->set_print_scale(75.000000);
$worksheet1->set_margin_top(0.500000);
$worksheet1->set_margin_bottom(1.250000);
$worksheet1->set_margin_left(0.750000);
$worksheet1->set_margin_right(1.000000);
$worksheet1->set_header('',0.916667);
$worksheet1->set_footer('',0.986111);
$worksheet1->repeat_rows(0,0);
$worksheet1->hide_gridlines(2);
$workbook->{_parser}->{_ext_refs}->{'0:0'} = 0;
$workbook->{_parser}->{_ext_ref_count}++;
my $sheetname2 = decode_utf8('Other sheet');
my $worksheet2 = $workbook->add_worksheet(encode('UTF-16BE', $sheetname2), 1);
$worksheet2->set_paper(1);
$worksheet2->set_portrait();
$worksheet2->set_margin_top(1.250000);
$worksheet2->set_margin_bottom(1.250000);
$worksheet2->set_margin_left(1.000000);
$worksheet2->set_margin_right(1.000000);
$worksheet2->set_header('',0.916667);
$worksheet2->set_footer('',0.986111);
$workbook->{_parser}->{_ext_refs}->{'1:1'} = 1;
$workbook->{_parser}->{_ext_ref_count}++;
my $sheetname3 = decode_utf8('It\'s here');
my $worksheet3 = $workbook->add_worksheet(encode('UTF-16BE', $sheetname3), 1);
$worksheet3->set_paper(1);
$worksheet3->set_portrait();
$worksheet3->set_margin_top(1.250000);
$worksheet3->set_margin_bottom(1.250000);
$worksheet3->set_margin_left(1.000000);
$worksheet3->set_margin_right(1.000000);
$worksheet3->set_header('',0.916667);
$worksheet3->set_footer('',0.986111);
$workbook->{_parser}->{_ext_refs}->{'2:2'} = 2;
$workbook->{_parser}->{_ext_ref_count}++;
my @worksheets = ($worksheet1,$worksheet2,$worksheet3);
Tessarel::WriteExcelAdditions::write_records($workbook, \@worksheets, \*DATA);
$workbook->close();
__END__
F	1
S	1	set_font	53616e73205365726966
S	1	set_size	11
S	1	set_align	bottom
S	1	set_num_format	0
F	2
S	2	set_font	417269616c
S	2	set_size	12
S	2	set_bold
S	2	set_color	5
S	2	set_bg_color	11
S	2	set_align	bottom
S	2	set_num_format	0
F	3
S	3	set_font	53616e73205365726966
S	3	set_size	11
S	3	set_align	bottom
S	3	set_num_format	0
S	3	set_bottom	5
S	3	set_bottom_color	2
F	4
S	4	set_font	53616e73205365726966
S	4	set_size	11
S	4	set_align	bottom
S	4	set_num_format_enc	1
S	4	set_num_format_text	005b0024004500550052005d0023002c002300230030002e00300030003b005b005200650064005d005b0024004500550052005d0023002c002300230030002e00300030
F	5
S	5	set_font	53616e73205365726966
S	5	set_size	11
S	5	set_align	center
S	5	set_align	bottom
S	5	set_num_format	0
F	6
S	6	set_font	53616e73205365726966
S	6	set_size	11
S	6	set_align	bottom
S	6	set_num_format_enc	1
S	6	set_num_format_text	00640064002e006d006d002e0079007900790079
c	0	0	0	11.736886		0
c	0	1	1	15.887277		0
c	0	2	2	11.736886		0
c	0	3	3	11.736886		0
r	0	0	20.000000		0
r	0	1	14.000000		0
r	0	2	14.000000		0
r	0	3	14.000000		0
r	0	4	14.000000		0
r	0	5	14.000000		0
r	0	6	14.000000		0
u	0	0	0	2	004900740065006d
u	0	0	1	3	0041006d006f0075006e0074
u	0	1	0	1	00500065006e0073
n	0	1	1	4	12.5
u	0	2	0	1	00500061007000650072
f	0	2	1	5	44010001c01f000000000000004005	25	
f	0	2	2	1	5a0100000000c01f000000000000004005	80	
t	0	3	0	1	1
f	0	3	1	1	44010001c01f00000000000024400d	1	boolean
f	0	3	2	1	1702016e003d0044010001c008	006e003d00310032002e0035	string
n	0	3	3	1	0.25
n	0	4	0	6	43904
f	0	4	1	1	1f000000000000f03f1f000000000000000006	7	error
f	0	4	2	1	250100020001c001c042010400	37.5	
F	1m
C	1m	1
u	0	5	0	1m	006d00650072006700650064
m	0	5	0	6	1
c	1	0	0	11.736886		0
r	1	0	14.000000		0
n	1	0	0	1	40
c	2	0	0	11.736886		0
r	2	0	14.000000		0
u	2	0	0	1	0078
