/* The FreeType modules of the firmware build: TrueType outlines through
 * the sfnt loader, hinted by the font's own instructions or by the
 * auto-hinter (which the light hinting target picks, as in the host build),
 * drawn by the anti-aliasing rasterizer. */
FT_USE_MODULE( FT_Module_Class, autofit_module_class )
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
